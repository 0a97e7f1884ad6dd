#!/usr/bin/env python3
"""Lists file-local names that would clash when a target is compiled in unity
batches (several .cpp files of one target as one translation unit).

A file-local name is declared directly in an anonymous namespace, or `static`
at namespace scope, in a .cpp file: a function, variable or constant, type,
enumerator of an unscoped enum or using-alias. Reported are
- a file-local name that occurs in more than one .cpp file of a target
  (the batches shift as files are added, so the whole target counts), and
- a file-local name equal to a namespace-scope name declared in a header
  under src/ (a reference to it becomes ambiguous, or overload resolution
  quietly picks the other one).

Each clash is printed as "target: name: file1, file2, ..."; the exit code is
1 when there is any. Usage: check-local-names.py [ROOT] [--targets a,b,...]
"""
import argparse
import re
import sys
from collections import defaultdict
from pathlib import Path

KEYWORDS = set("""alignas alignof auto bool char char8_t char16_t char32_t class const consteval
    constexpr constinit decltype double enum explicit extern final float friend inline int long
    mutable namespace noexcept operator override private protected public register short signed
    sizeof static static_assert struct template thread_local typedef typename union unsigned using
    virtual void volatile wchar_t""".split())
CLASS_KEYS = ("class", "struct", "union")
# Comments and preprocessor lines are dropped, literals become "" (a number
# with digit separators such as 1'000 stays one token).
TOKEN = re.compile(r"""
    (?P<skip> //[^\n]* | /\*.*?\*/ | ^[ \t]*\#(?:\\\n|[^\n])* )
  | (?P<literal> (?:u8|[uUL])?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"
               | "(?:\\.|[^"\\\n])*" | '(?:\\.|[^'\\\n])*' )
  | (?P<token> [A-Za-z_]\w* | \d[\w.']* | :: | -> | << | \S )""", re.X | re.S | re.M)


def tokens(text):
    return ['""' if m["literal"] else m["token"] for m in TOKEN.finditer(text) if not m["skip"]]


def closing(toks, i):
    """The index after the bracket group that opens at toks[i]."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    depth = 0
    for j in range(i, len(toks)):
        if toks[j] in pairs:
            depth += 1
        elif toks[j] in pairs.values():
            depth -= 1
            if depth == 0:
                return j + 1
    return len(toks)


def drop_prefix(stmt):
    """The statement without leading attributes and template headers."""
    while stmt:
        if stmt[:2] == ["[", "["]:
            stmt = stmt[closing(stmt, 0):]
        elif stmt[0] == "template" and stmt[1:2] == ["<"]:
            depth, j = 0, 1
            for j in range(1, len(stmt)):
                depth += {"<": 1, ">": -1}.get(stmt[j], 0)
                if depth == 0:
                    break
            stmt = stmt[j + 1:]
        else:
            return stmt
    return stmt


def is_name(t):
    return bool(re.fullmatch(r"[A-Za-z_]\w*", t)) and t not in KEYWORDS


def declarator_names(stmt):
    """Names a simple declaration (variables, functions) introduces."""
    if "operator" in stmt:
        return []
    depth = 0
    for k, t in enumerate(stmt):
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        elif depth == 0 and t in ("(", "=", "[", "{", ","):
            break
    else:
        k = len(stmt)
    if k < 2 or k == len(stmt) and not is_name(stmt[-1]):
        return []
    stmt = stmt + [";"]
    if stmt[k] == "(" and stmt[k + 1:k + 2] in (["*"], ["&"]) and is_name(stmt[k + 2]):
        first = stmt[k + 2]  # pointer to function
    elif is_name(stmt[k - 1]) and stmt[k - 2] not in ("::", ".", "->"):
        first = stmt[k - 1]
    else:
        return []
    names, depth = [first], 0
    for j in range(k, len(stmt)):
        t = stmt[j]
        if t in "([{<":
            depth += 1
        elif t in ")]}>":
            depth -= 1
        elif t == "," and depth == 0:
            rest = [x for x in stmt[j + 1:j + 4] if x not in ("*", "&", "const")]
            if rest and is_name(rest[0]):
                names.append(rest[0])
    return names


def declared(stmt, local):
    """(names, is_local) for one namespace-scope declaration."""
    stmt = drop_prefix(stmt)
    if not stmt or stmt[0] in (",", "namespace", "static_assert", "friend"):
        return [], False
    local = local or "static" in stmt[:stmt.index("(") if "(" in stmt else len(stmt)]
    if stmt[0] == "using":
        return ([(stmt[1], " ".join(stmt[3:]))] if stmt[2:3] == ["="] else []), local
    if stmt[0] == "typedef":
        if "(" in stmt and stmt[stmt.index("(") + 1] == "*":
            return [stmt[stmt.index("(") + 2]], local
        return [t for t in stmt if is_name(t)][-1:], local
    key = [t for t in stmt if t not in ("static", "const", "constexpr", "inline")]
    if key and key[0] in CLASS_KEYS + ("enum",):
        key = key[:1] + [t for t in key[1:] if t not in CLASS_KEYS] + [";"]
        if not is_name(key[1]) or key[2] == "<":
            return [], local  # unnamed, or a specialisation
        return key[1:2], local
    return declarator_names(stmt), local


def scan(toks, i, local, found, ns=(), defined=None):
    """Reads a namespace body from toks[i] to its closing brace; adds each
    name declared there to found as (name, is_local, namespace path), and to
    defined (when given) each class, struct, union or enum defined with its
    body outside an anonymous namespace, as (name, namespace path).
    Returns the index after the brace."""
    stmt = []
    while i < len(toks):
        t = toks[i]
        if t == "}":
            return i + 1
        if t == ";":
            names, loc = declared(stmt, local)
            found.extend((x, loc, ns) for x in names)
            stmt, i = [], i + 1
            continue
        if t != "{":
            stmt.append(t)
            i += 1
            continue
        head = drop_prefix(stmt)
        first = head[0] if head else ""
        if "namespace" in head[:2] and "=" not in head:
            anonymous = head[-1] == "namespace"
            inner = tuple(t for t in head[head.index("namespace") + 1:] if is_name(t))
            i = scan(toks, i + 1, local or anonymous, found, ns + inner, defined)
            stmt = []
        elif first == "extern" and head[1:2] == ['""']:
            i = scan(toks, i + 1, local, found, ns, defined)
            stmt = []
        elif first in CLASS_KEYS + ("enum",) or head[:2] == ["typedef", "enum"]:
            names, loc = declared(stmt, local)
            end = closing(toks, i)
            if first != "class" and "enum" in head[:2] and head[1:2] not in (["class"], ["struct"]):
                body = toks[i:end]
                depth = 0
                for j, b in enumerate(body):
                    depth += (b in "([{") - (b in ")]}")
                    if depth == 1 and body[j - 1] in ("{", ",") and is_name(b):
                        names.append(b)
            found.extend((x, loc, ns) for x in names)
            member = [t for t in head if t not in CLASS_KEYS + ("enum",)][1:2] == ["::"]
            if defined is not None and not loc and not member:  # not Outer::Inner
                defined.extend((x, ns) for x in names[:1])
            stmt, i = ["}"], end
        elif "(" in stmt and ("=" not in stmt or stmt.index("(") < stmt.index("=")) \
                and (stmt.index("(") < stmt.index("[") if "[" in stmt else True):
            names, loc = declared(stmt, local)  # a function definition
            found.extend((x, loc, ns) for x in names)
            stmt, i = [], closing(toks, i)
        else:  # a braced initialiser belongs to the declaration
            end = closing(toks, i)
            stmt += ["{", "}"]
            i = end
    return i


def names_in(path, all_names=False, nested=False):
    """The file-local names of a .cpp file, or with all_names the names a
    header declares in the system's namespace (or globally): a header's
    name in a nested namespace such as quor::gfx needs its qualifier and
    meets no file-local name. With nested also the names of the nested
    namespaces (headers whose users open them with a using-directive)."""
    found = []
    scan(tokens(path.read_text(encoding="utf-8", errors="replace")), 0, False, found)
    if all_names:
        return {plain(name) for name, loc, ns in found if nested and not loc or ns in ((), ("quor",))}
    return {plain(name): alias(name) for name, loc, ns in found if loc}


def types_defined(path):
    """The classes, structs, unions and enums a file defines outside an
    anonymous namespace, as "ns::Name"."""
    found, defined = [], []
    scan(tokens(path.read_text(encoding="utf-8", errors="replace")), 0, False, found, (), defined)
    return {"::".join(ns + (name,)) for name, ns in defined}


def twice_defined_types(root):
    """Types of the same qualified name defined in two files of src/: one
    program then holds two layouts under one name, and the linker keeps one
    copy of each template instantiated for it (std::vector<T>'s growth and
    release) for both, with the other's size (a heap fault that only shows
    where the instantiation is not inlined)."""
    where = defaultdict(list)
    for f in sorted((root / "src").rglob("*")):
        if f.suffix in (".h", ".cpp"):
            for name in types_defined(f):
                where[name].append(f.relative_to(root).as_posix())
    return {name: files for name, files in where.items() if len(files) > 1}


def plain(name):
    """A declared name: aliases come as (name, what it stands for)."""
    return name[0] if isinstance(name, tuple) else name


def alias(name):
    return name[1] if isinstance(name, tuple) else None


def targets(root):
    """The CMake targets whose sources are batched, as the CMake files glob them."""
    cmake = (root / "CMakeLists.txt").read_text()
    dirs = re.search(r"set\(QUOR_SUBSYSTEM_DIRS([^)]*)\)", cmake).group(1).split()
    src, tests = root / "src", root / "tests"
    result = {
        "platform": sorted((src / "platform").glob("*.cpp")),
        "platform_sdl": sorted((src / "platform" / "sdl").glob("*.cpp")),
        "system": sorted(f for d in dirs for f in (src / d).rglob("*.cpp")),
        "app": sorted(f for f in (src / "app").glob("*.cpp") if f.name != "main.cpp"),
        "test_support": sorted((tests / "support").glob("*.cpp")),
        "quor_bench": sorted((root / "bench").glob("*.cpp")),
    }
    for d in sorted(tests.iterdir()):
        if d.is_dir() and d.name not in ("support", "fixtures", "golden"):
            files = sorted(d.rglob("*.cpp"))
            if files:
                result["test_" + d.name] = files
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", nargs="?", default=Path(__file__).resolve().parent.parent, type=Path)
    parser.add_argument("--targets", help="comma-separated targets to check (default: all)")
    args = parser.parse_args()
    root = args.root.resolve()
    all_targets = targets(root)
    chosen = args.targets.split(",") if args.targets else list(all_targets)
    unknown = [t for t in chosen if t not in all_targets]
    if unknown:
        sys.exit("unknown targets: " + ", ".join(unknown) + "; known: " + ", ".join(all_targets))
    public = defaultdict(list)
    for header in sorted((root / "src").rglob("*.h")):
        for name in names_in(header, all_names=True):
            public[name].append(header.relative_to(root).as_posix())
    # The benchmarks' own headers declare helpers for all of them (the
    # correction peers' WritePlate in quor::bench, which the benchmarks open
    # with a using-directive): a file-local name must differ from those too.
    bench_public = defaultdict(list)
    for header in sorted((root / "bench").glob("*.h")):
        for name in names_in(header, all_names=True, nested=True):
            bench_public[name].append(header.relative_to(root).as_posix())
    clashes = 0
    if not args.targets:
        for name, files in sorted(twice_defined_types(root).items()):
            print(f"types defined twice: {name}: {', '.join(files)}")
            clashes += 1
    for target in chosen:
        seen = public if target != "quor_bench" else {**bench_public, **public}
        where = defaultdict(list)
        meaning = defaultdict(set)
        for f in all_targets[target]:
            for name, stands_for in names_in(f).items():
                where[name].append(f.relative_to(root).as_posix())
                meaning[name].add(stands_for)
        for name in sorted(where):
            # The same alias for the same type in several files is a valid
            # redeclaration in one batch.
            same_alias = len(meaning[name]) == 1 and None not in meaning[name]
            if len(where[name]) > 1 and not same_alias or name in seen:
                print(f"{target}: {name}: {', '.join(where[name] + seen.get(name, []))}")
                clashes += 1
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
