"""The oracle server: answers the tests' Python oracles from one process.

Starting /usr/bin/python3 and importing shapely, numpy, PIL and ezdxf costs
about a third of a second per oracle call, most of an oracle's run. This
server imports them once and, for each call, forks a child that takes the
caller's standard streams, arguments, working folder and environment and
runs the script as __main__ the way a fresh interpreter would; the caller
(the oracle-python client, tests/tools/OraclePython.c) exits with the
script's status. A call the child cannot run in place (interpreter options,
other PYTHON* or locale settings) is run by exec'ing /usr/bin/python3 in
the child, so the verdict is the same either way.

    oracle_server.py start SOCKET   start a server in the background (the
                                    ctest fixture; it ends with the ctest
                                    run that started it at the latest)
    oracle_server.py stop SOCKET    end it
    oracle_server.py serve SOCKET   serve in the foreground (by hand)

QUOR_ORACLE_SERVER=off in the environment of `start` starts none.

Protocol over the Unix socket (one connection per call): the server's child
sends "R<its pid>\n" when ready; the client sends one message carrying its stdin,
stdout and stderr (SCM_RIGHTS) and a 4-byte little-endian length, then that
many bytes: umask, cwd, argc, the arguments and the environment, each ended
by a NUL byte; the server answers "E <code>\\n" (exit code) or "K <signal>\\n"
(killed by a signal). SIGTERM ends the server (`stop`, by the pid file
beside the socket).
"""

import os
import sys

# Single-threaded numerical libraries: a child forked from a process whose
# thread pools were running would inherit locked mutexes.
for _var in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS", "NUMEXPR_NUM_THREADS"):
    os.environ[_var] = "1"

import array  # noqa: E402
import select  # noqa: E402
import signal  # noqa: E402
import socket  # noqa: E402
import struct  # noqa: E402

PYTHON = "/usr/bin/python3"
# The modules the oracle scripts import (those whose import takes time),
# imported here once. A module that cannot be imported is left to the
# scripts (they then fail as they would without the server).
PRELOAD = (
    "numpy",
    "shapely",
    "shapely.geometry",
    "shapely.ops",
    "shapely.wkt",
    "shapely.affinity",
    "shapely.validation",
    "shapely.strtree",
    "PIL.Image",
    "PIL.ImageDraw",
    "PIL.ImageFont",
    "ezdxf",
    "ezdxf.path",
    "fontTools.ttLib",
    "fontTools.t1Lib",
    "fontTools.pens.recordingPen",
    "fontTools.pens.basePen",
    "scipy.ndimage",
    "scipy.spatial",
    "skimage.measure",
    "stl.mesh",
    "svgelements",
    "argparse",
    "csv",
    "json",
    "html.parser",
    "xml.etree.ElementTree",
    "tempfile",
    "subprocess",
    "random",
    "glob",
    "zlib",
)
# Settings a fresh interpreter reads at its start: a call whose value
# differs from the server's runs in a fresh interpreter.
STARTUP_VARS = ("LANG", "LC_ALL", "LC_CTYPE")


def _preload():
    import importlib
    import io
    import warnings

    # Import-time warnings go nowhere: the scripts' own imports of an
    # already imported module print none either.
    saved = sys.stderr
    sys.stderr = io.StringIO()
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            for name in PRELOAD:
                try:
                    importlib.import_module(name)
                except Exception:  # noqa: BLE001 - left to the scripts
                    pass
    finally:
        sys.stderr = saved


def _startup_settings(env):
    return tuple(env.get(k) for k in STARTUP_VARS) + tuple(
        sorted((k, v) for k, v in env.items() if k.startswith("PYTHON")))


def _fresh_env(env):
    """The environment as a fresh interpreter sees it after its start: with
    the legacy C locale it sets LC_CTYPE to C.UTF-8."""
    env = dict(env)
    if env.get("PYTHONCOERCECLOCALE") != "0" and not env.get("LC_ALL"):
        if (env.get("LC_CTYPE") or env.get("LANG") or "C") in ("C", "POSIX"):
            env["LC_CTYPE"] = "C.UTF-8"
    return env


def _recv_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def _receive_call(conn):
    fds = array.array("i")
    msg, ancdata, _flags, _addr = conn.recvmsg(4, socket.CMSG_SPACE(3 * fds.itemsize))
    for level, kind, data in ancdata:
        if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
            fds.frombytes(data[: len(data) - (len(data) % fds.itemsize)])
    if len(msg) < 4:
        msg += _recv_exact(conn, 4 - len(msg))
    (length,) = struct.unpack("<I", msg)
    fields = _recv_exact(conn, length).split(b"\0")
    if len(fds) != 3:
        raise EOFError
    umask = int(fields[0])
    cwd = fields[1]
    argc = int(fields[2])
    argv = fields[3 : 3 + argc]
    env = {}
    for item in fields[3 + argc : -1]:
        key, _sep, value = item.partition(b"=")
        env[os.fsdecode(key)] = os.fsdecode(value)
    return list(fds), umask, cwd, [os.fsdecode(a) for a in argv], env


def _std_streams():
    """sys.stdin/stdout/stderr as a fresh interpreter makes them for fds 0-2."""
    import io

    def make(fd, write, errors, line):
        # io.open sizes the buffer by the descriptor (a pipe's differs).
        buf = io.open(fd, "wb" if write else "rb", buffering=-1, closefd=False)
        buf.raw.name = ("<stdin>", "<stdout>", "<stderr>")[fd]
        return io.TextIOWrapper(buf, encoding=sys.__stdout__.encoding if sys.__stdout__ else "utf-8",
                                errors=errors, newline="\n", line_buffering=line)

    out_errors = sys.__stdout__.errors if sys.__stdout__ else "strict"
    sys.stdin = sys.__stdin__ = make(0, False, out_errors, os.isatty(0))
    sys.stdout = sys.__stdout__ = make(1, True, out_errors, os.isatty(1))
    sys.stderr = sys.__stderr__ = make(2, True, "backslashreplace", True)


def _run_in_place(argv):
    """Runs the script (argv[0] a path, or '-c' and the code) as __main__;
    returns the exit code a fresh interpreter would end with."""
    import atexit
    import builtins
    import importlib.machinery
    import types

    main = types.ModuleType("__main__")
    main.__builtins__ = builtins
    code_exit = 0
    try:
        try:
            if argv[0] == "-c":
                source, filename = argv[1], "<string>"
                sys.argv = ["-c"] + argv[2:]
                sys.path[0] = ""
                main.__loader__ = importlib.machinery.BuiltinImporter
            else:
                filename = argv[0]
                with open(filename, "rb") as f:
                    source = f.read()
                sys.argv = list(argv)
                sys.path[0] = os.path.dirname(os.path.realpath(filename))
                main.__file__ = filename
                main.__cached__ = None
                main.__loader__ = importlib.machinery.SourceFileLoader("__main__", filename)
            main.__spec__ = None
            sys.modules["__main__"] = main
            code = compile(source, filename, "exec")
        except OSError as e:
            sys.stderr.write("%s: can't open file %r: [Errno %d] %s\n"
                             % (PYTHON, os.path.abspath(argv[0]), e.errno, e.strerror))
            return 2
        exec(code, main.__dict__)
    except SystemExit as e:
        code_exit = _exit_code(e)
    except BaseException as e:  # noqa: BLE001 - reported as the interpreter does
        tb = e.__traceback__
        # The traceback starts at the script, as in a fresh interpreter.
        while tb is not None and tb.tb_frame.f_globals is _SERVER_GLOBALS:
            tb = tb.tb_next
        e.__traceback__ = tb
        # As the interpreter: the streams are flushed before the report
        # (a failed flush is ignored there).
        for stream in (sys.stdout, sys.stderr):
            try:
                stream.flush()
            except Exception:  # noqa: BLE001
                pass
        try:
            sys.excepthook(type(e), e, tb)
        except SystemExit as inner:
            code_exit = _exit_code(inner)
        else:
            code_exit = 1
    try:
        if "threading" in sys.modules:
            sys.modules["threading"]._shutdown()
        atexit._run_exitfuncs()
    except SystemExit as e:
        code_exit = _exit_code(e)
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except Exception:  # noqa: BLE001 - as the interpreter: 120 on a failed flush
            if stream is sys.stdout:
                code_exit = 120
    return code_exit


def _exit_code(e):
    code = e.code
    if code is None:
        return 0
    if isinstance(code, int):
        return code & 0xFF
    try:
        sys.stderr.write(str(code) + "\n")
    except Exception:  # noqa: BLE001
        pass
    return 1


def _child(conn, server_settings):
    """A forked child: takes one call over and runs it; never returns."""
    code = 1
    try:
        signal.signal(signal.SIGCHLD, signal.SIG_DFL)
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        signal.signal(signal.SIGINT, signal.default_int_handler)
        conn.sendall(b"R%d\n" % os.getpid())
        conn.settimeout(30)
        fds, umask, cwd, argv, env = _receive_call(conn)
        conn.close()
        for fd in _inherited:
            try:
                os.close(fd)
            except OSError:
                pass
        for target, fd in enumerate(fds):
            os.dup2(fd, target)
            os.close(fd)
        os.umask(umask)
        os.chdir(cwd)
        fresh = _fresh_env(env)
        in_place = (argv[1:2] != [] and (not argv[1].startswith("-") or (argv[1] == "-c" and len(argv) > 2))
                    and _startup_settings(fresh) == server_settings)
        if in_place and env.get("HOME") != _startup_home:
            import site

            user_site = os.path.join(env.get("HOME", ""), ".local", "lib",
                                     "python%d.%d" % sys.version_info[:2], "site-packages")
            in_place = not (site.ENABLE_USER_SITE and os.path.isdir(user_site))
        if not in_place:
            os.execve(PYTHON, [PYTHON] + argv[1:], env)
        os.environ.clear()
        os.environ.update(fresh)
        _std_streams()
        code = _run_in_place(argv[1:])
    except BaseException:  # noqa: BLE001 - a broken call ends the child
        code = 1
    os._exit(code)


_startup_home = os.environ.get("HOME")
_SERVER_GLOBALS = globals()
_served = [0]  # calls taken
_inherited = set()  # the server's descriptors a child closes


def serve(path, watched_pid=None):
    import gc

    _preload()
    gc.collect()
    # Objects made before the fork stay out of the children's collections:
    # their pages are not written, so they stay shared.
    gc.freeze()
    server_settings = _startup_settings(os.environ)
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(64)
    poller = select.poll()
    poller.register(listener, select.POLLIN)
    watch_fd = None
    if watched_pid:
        try:
            watch_fd = os.pidfd_open(watched_pid)
            poller.register(watch_fd, select.POLLIN)
        except OSError:
            return
    calls = {}  # pidfd -> (pid, conn)
    conns = {}  # conn fd -> pidfd
    if watch_fd is not None:
        _inherited.add(watch_fd)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        _serve_loop(listener, poller, watch_fd, calls, conns, server_settings)
    finally:
        listener.close()
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass
        for pid, _conn in calls.values():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        # Its processor time, calls included: a daemon's time is not in the
        # ctest run's own figure.
        t = os.times()
        print("oracle server ends: %d calls, processor seconds %.1f user %.1f system"
              % (_served[0], t.user + t.children_user, t.system + t.children_system), flush=True)


def _serve_loop(listener, poller, watch_fd, calls, conns, server_settings):
    stop = False
    while not stop:
        for fd, _event in poller.poll():
            if fd == listener.fileno():
                conn, _ = listener.accept()
                pid = os.fork()
                if pid == 0:
                    try:
                        listener.close()
                        _child(conn, server_settings)
                    finally:
                        os._exit(1)
                _served[0] += 1
                pidfd = os.pidfd_open(pid)
                calls[pidfd] = (pid, conn)
                conns[conn.fileno()] = pidfd
                _inherited.update((pidfd, conn.fileno()))
                poller.register(pidfd, select.POLLIN)
                # The caller's hang-up (it was killed) ends its script.
                poller.register(conn, select.POLLRDHUP)
            elif fd == watch_fd:
                stop = True
            elif fd in conns:
                pid, _conn = calls[conns[fd]]
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                poller.unregister(fd)
            elif fd in calls:
                pid, conn = calls.pop(fd)
                poller.unregister(fd)
                _inherited.discard(fd)
                _inherited.discard(conn.fileno())
                os.close(fd)
                _pid, status = os.waitpid(pid, 0)
                conns.pop(conn.fileno(), None)
                try:
                    poller.unregister(conn)
                except KeyError:
                    pass
                if os.WIFSIGNALED(status):
                    reply = "K %d\n" % os.WTERMSIG(status)
                else:
                    reply = "E %d\n" % os.WEXITSTATUS(status)
                try:
                    conn.sendall(reply.encode())
                except OSError:
                    pass
                conn.close()


def start(path, watched_pid):
    """Starts a server in the background, ended at the latest when the
    process watched_pid ends."""
    stop_server(path)
    log = os.path.join(os.path.dirname(path), "oracle-server.log")
    pid = os.fork()
    if pid == 0:
        os.setsid()
        if os.fork() != 0:
            os._exit(0)
        fd = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.dup2(fd, 1)
        os.dup2(fd, 2)
        os.close(fd)
        os.close(null)
        # Nothing of the ctest run's descriptors stays open here: it reads
        # the start command's output until its end.
        os.closerange(3, os.sysconf("SC_OPEN_MAX"))
        try:
            with open(path + ".pid", "w") as f:
                f.write("%d\n" % os.getpid())
            serve(path, watched_pid)
        except SystemExit:  # stopped
            pass
        except BaseException:  # noqa: BLE001 - into the log
            import traceback

            traceback.print_exc()
        finally:
            try:
                os.unlink(path + ".pid")
            except FileNotFoundError:
                pass
            os._exit(0)
    os.waitpid(pid, 0)
    # No wait for the imports: until the server listens, the oracles run in
    # their own interpreters, and the first entries start at once.
    print("oracle server starting on %s (log: %s)" % (path, log))
    return 0


def stop_server(path):
    """Ends a server answering on path (and one that no longer answers)."""
    pidfd = None
    try:
        with open(path + ".pid") as f:
            pid = int(f.read())
        # Its end is awaited on a process descriptor, which reports the exit
        # itself: the server is no child of this process, and until whoever
        # adopted it reaps it a signal test still finds it there.
        pidfd = os.pidfd_open(pid)
        os.kill(pid, signal.SIGTERM)
    except (OSError, ValueError):
        pid = None
    if pid:
        waiter = select.poll()
        waiter.register(pidfd, select.POLLIN)
        if not waiter.poll(10000):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    if pidfd is not None:
        os.close(pidfd)
    for leftover in (path, path + ".pid"):
        try:
            os.unlink(leftover)
        except FileNotFoundError:
            pass
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "serve"):
        sys.stderr.write(__doc__)
        return 2
    path = os.path.abspath(sys.argv[2])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if sys.argv[1] == "start":
        if os.environ.get("QUOR_ORACLE_SERVER") == "off":
            # For comparing: every oracle then runs in its own interpreter.
            stop_server(path)
            print("oracle server off (QUOR_ORACLE_SERVER=off)")
            return 0
        return start(path, os.getppid())
    if sys.argv[1] == "stop":
        return stop_server(path)
    serve(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
