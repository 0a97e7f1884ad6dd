/* oracle-python: stands in for /usr/bin/python3 where the tests start their
 * Python oracles. It hands its standard streams, arguments, working folder,
 * umask and environment to the oracle server named by QUOR_ORACLE_SOCKET
 * (tests/support/oracle_server.py, started by the ctest fixture), waits,
 * and ends with the script's status: the exit code, or the same signal.
 * Without a server that answers (a test run by hand, a server that is gone
 * or stuck) it runs /usr/bin/python3 with the same arguments itself.
 *
 * Built without the sanitizers: it runs for every oracle call and must
 * start in a millisecond. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static const char kOraclePython[] = "/usr/bin/python3";
/* Connecting and the server child's greeting: beyond this the server
 * counts as stuck and the script runs here. */
static const int kOracleAnswerMs = 10000;
/* After the server's child ended, its status must follow within this. */
static const int kOracleStatusMs = 10000;

static void OracleFallback(char** argv) {
    argv[0] = (char*)kOraclePython;
    execv(kOraclePython, argv);
    fprintf(stderr, "oracle-python: %s: %s\n", kOraclePython, strerror(errno));
    _exit(127);
}

static long OracleNowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* Connects within the deadline; -1 when no server answers there. */
static int OracleConnect(const char* path, long deadline) {
    struct sockaddr_un addr;
    if (strlen(path) >= sizeof addr.sun_path) return -1;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    for (;;) {
        if (connect(fd, (struct sockaddr*)&addr, sizeof addr) == 0) return fd;
        /* A full backlog: the server is busy accepting; try again shortly. */
        if (errno != EAGAIN || OracleNowMs() >= deadline) break;
        const struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    close(fd);
    return -1;
}

/* Reads one line ending in '\n' into buf (without it) before the deadline
 * (deadline < 0: no deadline); 0 on success. */
static int OracleReadLine(int fd, char* buf, size_t size, long deadline) {
    size_t n = 0;
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        const int wait = deadline < 0 ? -1 : (int)(deadline - OracleNowMs());
        if (deadline >= 0 && wait <= 0) return -1;
        const int r = poll(&p, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        char c;
        const ssize_t got = recv(fd, &c, 1, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return -1;
        if (c == '\n') {
            buf[n] = '\0';
            return 0;
        }
        if (n + 1 >= size) return -1;
        buf[n++] = c;
    }
}

static int OracleSendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

/* Appends s and its NUL to the growing buffer; -1 when out of memory. */
static int OracleAppend(char** buf, size_t* size, size_t* cap, const char* s) {
    const size_t len = strlen(s) + 1;
    if (*size + len > *cap) {
        size_t cap2 = *cap ? *cap : 4096;
        while (*size + len > cap2) cap2 *= 2;
        char* grown = realloc(*buf, cap2);
        if (!grown) return -1;
        *buf = grown;
        *cap = cap2;
    }
    memcpy(*buf + *size, s, len);
    *size += len;
    return 0;
}

/* Hands the call over; 0 when the server took it. */
static int OracleSendCall(int fd, int argc, char** argv) {
    char* cwd = getcwd(NULL, 0);
    if (!cwd) return -1;
    char* body = NULL;
    size_t size = 0, cap = 0;
    const mode_t mask = umask(0);
    umask(mask);
    char number[32];
    int bad = 0;
    snprintf(number, sizeof number, "%u", (unsigned)mask);
    bad |= OracleAppend(&body, &size, &cap, number);
    bad |= OracleAppend(&body, &size, &cap, cwd);
    snprintf(number, sizeof number, "%d", argc);
    bad |= OracleAppend(&body, &size, &cap, number);
    for (int i = 0; i < argc; ++i) bad |= OracleAppend(&body, &size, &cap, argv[i]);
    for (char** e = environ; *e; ++e) bad |= OracleAppend(&body, &size, &cap, *e);
    free(cwd);
    if (bad || size > UINT32_MAX) {
        free(body);
        return -1;
    }
    unsigned char head[4] = {(unsigned char)size, (unsigned char)(size >> 8), (unsigned char)(size >> 16),
                             (unsigned char)(size >> 24)};
    int fds[3] = {0, 1, 2};
    char control[CMSG_SPACE(sizeof fds)];
    memset(control, 0, sizeof control);
    struct iovec iov = {head, sizeof head};
    struct msghdr msg;
    memset(&msg, 0, sizeof msg);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    struct cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof fds);
    memcpy(CMSG_DATA(c), fds, sizeof fds);
    ssize_t sent;
    do {
        sent = sendmsg(fd, &msg, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    const int ok = sent == (ssize_t)sizeof head && OracleSendAll(fd, body, size) == 0;
    free(body);
    return ok ? 0 : -1;
}

int main(int argc, char** argv) {
    const char* path = getenv("QUOR_ORACLE_SOCKET");
    if (!path || !*path) OracleFallback(argv);
    /* Standard streams that are closed cannot be handed over. */
    for (int i = 0; i < 3; ++i)
        if (fcntl(i, F_GETFD) < 0) OracleFallback(argv);
    const long deadline = OracleNowMs() + kOracleAnswerMs;
    const int fd = OracleConnect(path, deadline);
    if (fd < 0) OracleFallback(argv);
    char line[64];
    /* "R<pid>": the server's child that will run the script is ready. */
    if (OracleReadLine(fd, line, sizeof line, deadline) != 0 || line[0] != 'R') {
        close(fd);
        OracleFallback(argv);
    }
    const int child = atoi(line + 1);
    if (fcntl(fd, F_SETFL, 0) != 0 || OracleSendCall(fd, argc, argv) != 0) {
        /* The child reads nothing and ends: nothing of the script ran. */
        close(fd);
        OracleFallback(argv);
    }
    /* Wait for the status; should the server's main process be gone or
     * stuck, the end of its child bounds the wait. */
    const int pidfd = child > 0 ? (int)syscall(SYS_pidfd_open, child, 0) : -1;
    long statusDeadline = -1;
    for (;;) {
        struct pollfd p[2] = {{fd, POLLIN, 0}, {pidfd, POLLIN, 0}};
        const int wait = statusDeadline < 0 ? -1 : (int)(statusDeadline - OracleNowMs());
        if (statusDeadline >= 0 && wait <= 0) break;
        const int r = poll(p, pidfd >= 0 && statusDeadline < 0 ? 2 : 1, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        if (p[0].revents) {
            if (OracleReadLine(fd, line, sizeof line, OracleNowMs() + kOracleStatusMs) != 0) break;
            const int value = atoi(line + 2);
            if (line[0] == 'E') return value;
            if (line[0] == 'K') {
                signal(value, SIG_DFL);
                sigset_t set;
                sigemptyset(&set);
                sigaddset(&set, value);
                sigprocmask(SIG_UNBLOCK, &set, NULL);
                raise(value);
                return 128 + value;
            }
            break;
        }
        if (pidfd >= 0 && p[1].revents) statusDeadline = OracleNowMs() + kOracleStatusMs;
    }
    fprintf(stderr, "oracle-python: the oracle server gave no status for %s\n", argc > 1 ? argv[1] : "the call");
    return 125;
}
