#!/usr/bin/python3
"""Lists expressions whose operands depend on each other's side effects.

C++ leaves the order in which the arguments of a call (and the operands of
most operators, overloaded ones included) are evaluated unspecified: GCC
and clang choose differently, so `f(x, y) + g(x, y)` where f writes x gives
one result in the program users build (GCC) and another in the sanitizer
build (clang). The scan parses every source of compile_commands.json with
libclang and reports an operand that writes what another operand of the
same call or operator reads or writes:

  local:    a variable passed by non-const reference or by address to a call
            that changes it, a non-const member function that changes its
            object, an assignment, an increment, a move;
  this:     a member function that changes its object beside another
            member call or member read of the same object;
  global:   a function that changes a variable at namespace scope (itself or
            through the functions it calls) beside an operand that reads or
            changes that variable.

Whether a function changes a parameter, its object or a global is worked
out over the whole tree (each function's own writes, then what it passes on
to the functions it calls); a function without a definition in the tree
(the standard library, other libraries) is taken to change what it takes by
non-const reference, but for accessors that only hand out access (std::begin
on an array, a span over one). A variable, or *p, bound to a reference
parameter is not read by the argument list. Operands that store one and the
same constant into a global (an error code set on failure), none of them
reading it, leave it the same in either order: not reported for it.
Brace initialisers and the operators C++17 sequences (&&, ||, comma, <<,
>>, assignments, subscripts) are not reported; lambda bodies are not
operands. A line that is fine as it stands can say so with a comment
"eval-order: ok" on it. State outside the program's variables (files, the
screen) is not seen: the GCC test run of CI covers what the tests observe.

  /usr/bin/python3 scripts/check-eval-order.py BUILD_DIR [-j N] [FILTER]

BUILD_DIR is a configured build with compile_commands.json (file by file:
-DQUOR_UNITY=OFF -DQUOR_PCH=OFF); FILTER keeps sources whose path contains
it (the functions of the others then count as unknown: changing what they
take by non-const reference). Needs python3-clang-14. Exit code 1 when it lists anything.
"""
import json
import os
import sys
from concurrent.futures import ProcessPoolExecutor

import clang.cindex as ci

ci.Config.set_library_file('/usr/lib/llvm-14/lib/libclang-14.so.1')
K = ci.CursorKind

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEQUENCED = {'&&', '||', ',', '=', '+=', '-=', '*=', '/=', '%=', '&=', '|=', '^=', '<<=', '>>=', '<<', '>>',
             '[]', '->*', '()', '->'}
ASSIGNING = {'=', '+=', '-=', '*=', '/=', '%=', '&=', '|=', '^=', '<<=', '>>=', '++', '--'}
# Members and functions that hand out access without changing anything.
ACCESSORS = {'data', 'begin', 'end', 'rbegin', 'rend', 'cbegin', 'cend', 'front', 'back', 'at', 'operator[]',
             'operator*', 'operator->', 'get', 'c_str', 'value', 'find', 'lower_bound', 'upper_bound', 'count',
             'size', 'empty', 'str', 'length', 'addressof', 'as_const', 'operator bool', 'operator==',
             'operator!=', 'operator<', 'operator>', 'operator<=', 'operator>=', 'ssize', 'substr',
             'compare', 'operator std::basic_string_view', 'operator basic_string_view', 'contains',
             'is_open', 'good', 'fail', 'eof', 'capacity', 'max_size', 'key_comp', 'equal_range', 'All'}
# Functions and constructors of the standard library that take what they are
# given by non-const reference only to hand out access to it (std::begin on
# an array, a span over one).
STD_ACCESSORS = {'begin', 'end', 'cbegin', 'cend', 'rbegin', 'rend', 'size', 'ssize', 'data', 'empty', 'span',
                 'basic_string_view', 'addressof', 'as_const', 'get', 'ref', 'cref'}
FUNC_KINDS = (K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.FUNCTION_TEMPLATE,
              K.CONVERSION_FUNCTION)


def strip(c):
    while c is not None and c.kind in (K.UNEXPOSED_EXPR, K.PAREN_EXPR):
        kids = list(c.get_children())
        if len(kids) != 1:
            break
        c = kids[0]
    return c


def usr(c):
    return (c.get_usr() or c.spelling) if c is not None else None


def is_global_var(d):
    """A variable at namespace scope, a static member or a static local."""
    if d is None or d.kind != K.VAR_DECL:
        return False
    p = d.semantic_parent
    if p is not None and p.kind in (K.NAMESPACE, K.TRANSLATION_UNIT, K.CLASS_DECL, K.STRUCT_DECL):
        return True
    return d.storage_class == ci.StorageClass.STATIC


def root(c):
    """What an lvalue expression names, through members, subscripts and
    dereferences: ('var', usr) for a local or parameter, ('global', usr),
    ('this', field usr) for a member of the object, or None."""
    c = strip(c)
    while c is not None:
        if c.kind == K.DECL_REF_EXPR:
            r = c.referenced
            if r is None:
                return None
            if r.kind == K.PARM_DECL:
                return ('var', usr(r))
            if r.kind == K.VAR_DECL:
                return ('global', usr(r)) if is_global_var(r) else ('var', usr(r))
            if r.kind == K.FIELD_DECL:
                return ('this', usr(r))
            return None
        if c.kind == K.MEMBER_REF_EXPR:
            kids = list(c.get_children())
            if not kids:
                r = c.referenced
                if r is not None and r.kind == K.VAR_DECL and is_global_var(r):
                    return ('global', usr(r))
                return ('this', usr(r))
            c = strip(kids[0])
            continue
        if c.kind == K.CXX_THIS_EXPR:
            return ('this', '*')
        if c.kind == K.ARRAY_SUBSCRIPT_EXPR:
            c = strip(next(c.get_children()))
            continue
        if c.kind == K.UNARY_OPERATOR:
            kids = list(c.get_children())
            toks = [t.spelling for t in c.get_tokens()]
            if kids and toks and toks[0] in ('*', '&'):
                c = strip(kids[0])
                continue
        if c.kind == K.CALL_EXPR and (c.spelling or '') in ('operator[]', 'operator*', 'operator->'):
            kids = [k for k in c.get_children()]
            args = call_args(c)
            if args:
                c = strip(args[0])
                continue
        return None
    return None


def op_spelling(c):
    kids = list(c.get_children())
    toks = [t.spelling for t in c.get_tokens()]
    if c.kind in (K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR) and len(kids) == 2:
        n = len(list(kids[0].get_tokens()))
        return toks[n] if n < len(toks) else ''
    if c.kind == K.UNARY_OPERATOR:
        if toks and toks[0] in ('++', '--', '&', '*', '-', '!', '~', '+'):
            return toks[0]
        if toks and toks[-1] in ('++', '--'):
            return toks[-1]
    return ''


def nonconst_lref(t):
    if t.kind != ci.TypeKind.LVALUEREFERENCE:
        return False
    p = t.get_pointee()
    # A reference to an array of const elements (std::size(kTable)) is a
    # const reference: the array type itself carries no qualifier.
    while p.kind in (ci.TypeKind.CONSTANTARRAY, ci.TypeKind.INCOMPLETEARRAY):
        p = p.element_type
    return not p.is_const_qualified()


def in_std(d):
    """Whether a declaration belongs to namespace std."""
    p = d.semantic_parent
    while p is not None and p.kind != K.TRANSLATION_UNIT:
        if p.kind == K.NAMESPACE and p.spelling == 'std':
            return True
        p = p.semantic_parent
    return False


def nonconst_ptr(t):
    return t.kind == ci.TypeKind.POINTER and not t.get_pointee().is_const_qualified()


def call_args(c):
    try:
        return list(c.get_arguments())
    except Exception:
        return []


def callee_object(c):
    """For obj.f(...)/obj->f(...): the object expression ('' for an implicit
    this), else None."""
    kids = list(c.get_children())
    if not kids:
        return None
    callee = strip(kids[0])
    if callee is None or callee.kind != K.MEMBER_REF_EXPR:
        return None
    obj = list(callee.get_children())
    return obj[0] if obj else ''


def is_list_init(c):
    toks = [t.spelling for t in c.get_tokens()]
    return bool(toks) and (toks[0] == '{' or ('{' in toks[:4] and '(' not in toks[:toks.index('{')]))


class Effects:
    """What evaluating an expression may change and read. Changes through a
    call are kept as (target, callee usr, slot) and settled against the
    summaries at the end; slot is a parameter index or 'this'."""

    def __init__(self):
        self.writes = set()      # targets written for sure
        self.maybe = set()       # (target, callee, slot)
        self.reads = set()       # targets read
        self.calls = set()       # callees called (for their globals)
        self.gvals = {}          # global usr -> values assigned to it (see value_of)
        self.sites = []          # (callee usr, values of its arguments)


def value_of(c):
    """What an expression stores: ('const', key) for a literal, an
    enumerator or a constant, ('parm', usr) for a parameter (settled to
    its argument), else ('any',)."""
    c = strip(c)
    if c is None:
        return ('any',)
    if c.kind in (K.INTEGER_LITERAL, K.CXX_BOOL_LITERAL_EXPR, K.FLOATING_LITERAL, K.CXX_NULL_PTR_LITERAL_EXPR):
        return ('const', ' '.join(tok.spelling for tok in c.get_tokens()))
    if c.kind == K.UNARY_OPERATOR and op_spelling(c) == '-':
        v = value_of(next(c.get_children(), None))
        return ('const', '-' + v[1]) if v[0] == 'const' else ('any',)
    if c.kind == K.DECL_REF_EXPR and c.referenced is not None:
        r = c.referenced
        if r.kind == K.ENUM_CONSTANT_DECL or (r.kind == K.VAR_DECL and r.type.is_const_qualified()
                                               and is_global_var(r)):
            return ('const', usr(r))
        if r.kind == K.PARM_DECL:
            return ('parm', usr(r))
    return ('any',)


def collect(c, eff):
    stack = [c]
    stored = set()  # the variables a plain assignment stores into: not read
    while stack:
        n = stack.pop()
        if n.kind == K.LAMBDA_EXPR:
            continue
        if n.kind == K.DECL_REF_EXPR and n.hash in stored:
            pass
        elif n.kind in (K.DECL_REF_EXPR, K.MEMBER_REF_EXPR, K.CXX_THIS_EXPR):
            t = root(n)
            if t:
                eff.reads.add(t)
                if t[0] == 'this':
                    eff.reads.add(('this', '*'))
            if n.kind == K.MEMBER_REF_EXPR and not list(n.get_children()):
                eff.reads.add(('this', '*'))
        if n.kind == K.CALL_EXPR:
            decl = n.referenced
            name = n.spelling or ''
            args = call_args(n)
            cu = usr(decl) if decl is not None else None
            if cu:
                eff.calls.add(cu)
            if name in ('move', 'forward') and args:
                t = root(args[0])
                if t:
                    eff.writes.add(t)
            if decl is not None and decl.kind in FUNC_KINDS:
                params = [p.type for p in decl.get_arguments()]
                member_op = name.startswith('operator') and decl.kind == K.CXX_METHOD and \
                    len(args) == len(params) + 1
                if member_op:
                    t = root(args[0])
                    if t and not decl.is_const_method() and decl.spelling not in ACCESSORS:
                        eff.maybe.add((t, cu, 'this'))
                    args = args[1:]
                eff.sites.append((cu, [value_of(a) for a in args]))
                if decl.spelling in STD_ACCESSORS and in_std(decl):
                    args = []
                for i, a in enumerate(args):
                    if i >= len(params):
                        break
                    sa = strip(a)
                    if nonconst_lref(params[i]):
                        t = root(a)
                        if t:
                            eff.maybe.add((t, cu, i))
                    elif nonconst_ptr(params[i]) and sa is not None and sa.kind == K.UNARY_OPERATOR \
                            and op_spelling(sa) == '&':
                        t = root(next(sa.get_children()))
                        if t:
                            eff.maybe.add((t, cu, i))
                obj = callee_object(n)
                if obj is not None and decl.kind == K.CXX_METHOD and not decl.is_static_method() \
                        and not decl.is_const_method() and decl.spelling not in ACCESSORS:
                    t = ('this', '*') if isinstance(obj, str) else root(obj)
                    if t:
                        eff.maybe.add((t, cu, 'this'))
        if n.kind in (K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR, K.UNARY_OPERATOR):
            op = op_spelling(n)
            if op in ASSIGNING:
                kids = list(n.get_children())
                if kids:
                    t = root(kids[0])
                    if t:
                        eff.writes.add(t)
                    if t and t[0] == 'global':
                        v = value_of(kids[1]) if op == '=' and len(kids) == 2 else ('any',)
                        eff.gvals.setdefault(t[1], set()).add(v)
                    lhs = strip(kids[0])
                    if op == '=' and lhs is not None and lhs.kind == K.DECL_REF_EXPR:
                        stored.add(lhs.hash)
        stack.extend(n.get_children())


def operands(c):
    if c.kind == K.CALL_EXPR:
        name = c.spelling or ''
        if name.startswith('operator') and name[len('operator'):].strip() in SEQUENCED:
            return []
        decl = c.referenced
        if decl is not None and decl.kind == K.CONSTRUCTOR and is_list_init(c):
            return []
        args = call_args(c)
        if len(args) < 2:
            return []
        # A bare variable (or *p) bound to a reference parameter is not read
        # when the arguments are evaluated: the callee reads it afterwards.
        params = [p.type for p in decl.get_arguments()] if decl is not None and decl.kind in FUNC_KINDS else []
        member_op = name.startswith('operator') and decl is not None and decl.kind == K.CXX_METHOD
        out = []
        for i, a in enumerate(args):
            pi = i - 1 if member_op else i
            sa = strip(a)
            bound = (0 <= pi < len(params) and params[pi].kind == ci.TypeKind.LVALUEREFERENCE
                     and named_object(sa))
            out.append((a, bound))
        return out
    if c.kind == K.BINARY_OPERATOR:
        if op_spelling(c) in SEQUENCED:
            return []
        return [(k, False) for k in c.get_children()]
    return []


def named_object(c):
    """A variable or member, or *p of one (a pointer or a smart pointer):
    an argument that names an object without reading its value."""
    if c is None:
        return False
    if c.kind in (K.DECL_REF_EXPR, K.MEMBER_REF_EXPR):
        return True
    inner = None
    if c.kind == K.UNARY_OPERATOR and op_spelling(c) == '*':
        inner = next(c.get_children(), None)
    elif c.kind == K.CALL_EXPR and (c.spelling or '') == 'operator*':
        args = call_args(c)
        inner = args[0] if len(args) == 1 else None
    inner = strip(inner)
    return inner is not None and inner.kind in (K.DECL_REF_EXPR, K.MEMBER_REF_EXPR)


def in_repo(f):
    if f is None:
        return False
    p = os.path.realpath(f.name)
    return p.startswith(ROOT + '/') and not p[len(ROOT):].startswith('/build/')


def summarise(fn, summary):
    """A function's own writes: its parameters (by index), its object, the
    globals; and the calls through which it passes them on."""
    params = {usr(p): i for i, p in enumerate(fn.get_arguments())}
    s = {'params': set(), 'this': False, 'globals': set(), 'greads': set(), 'edges': set(), 'calls': set(),
         'gvals': {}, 'sites': []}
    eff = Effects()
    collect(fn, eff)

    def own(v):
        if v[0] == 'parm':
            return ('param', params[v[1]]) if v[1] in params else ('any',)
        return v

    s['gvals'] = {g: {own(v) for v in vals} for g, vals in eff.gvals.items()}
    s['sites'] = [(cu, [own(v) for v in vals]) for cu, vals in eff.sites]

    def local(t):
        if t is None:
            return None
        if t[0] == 'var' and t[1] in params:
            return ('param', params[t[1]])
        if t[0] == 'this':
            return ('this', None)
        if t[0] == 'global':
            return ('global', t[1])
        return None

    for t in eff.writes:
        m = local(t)
        if m and m[0] == 'param':
            s['params'].add(m[1])
        elif m and m[0] == 'this':
            s['this'] = True
        elif m and m[0] == 'global':
            s['globals'].add(m[1])
    for t, cu, slot in eff.maybe:
        m = local(t)
        if m:
            s['edges'].add((m[0], m[1], cu, slot))
    for t in eff.reads:
        if t[0] == 'global':
            s['greads'].add(t[1])
    s['calls'] = eff.calls
    summary[usr(fn)] = s


def scan_tu(entry):
    path, args = entry
    idx = ci.Index.create()
    try:
        tu = idx.parse(path, args=args)
    except ci.TranslationUnitLoadError as e:
        return {}, [('error', path, 0, str(e), None)]
    summary = {}
    found = []

    def visit(n):
        for ch in n.get_children():
            if not in_repo(ch.location.file):
                continue
            if ch.kind in (K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.LINKAGE_SPEC,
                           K.UNEXPOSED_DECL):
                visit(ch)
                continue
            if ch.kind in FUNC_KINDS and ch.is_definition():
                summarise(ch, summary)
                check_body(ch, found)
            elif ch.kind == K.VAR_DECL:
                check_body(ch, found)

    visit(tu.cursor)
    return summary, found


def check_body(fn, found):
    stack = [fn]
    while stack:
        n = stack.pop()
        ops = operands(n)
        if len(ops) >= 2:
            effs = []
            for o, bound in ops:
                e = Effects()
                collect(o, e)
                if bound:
                    e.reads = set()
                effs.append(e)
            loc = n.location
            if loc.file is not None and in_repo(loc.file):
                found.append((os.path.relpath(loc.file.name, ROOT), loc.line,
                              [(sorted(e.writes), sorted(e.maybe, key=str), sorted(e.reads), sorted(e.calls),
                                e.gvals, e.sites) for e in effs]))
        stack.extend(n.get_children())


def settle(summaries):
    """Whether each function changes parameter i, its object, which globals
    it changes and reads: its own effects and those of the calls it makes."""
    changed = True
    while changed:
        changed = False
        for u, s in summaries.items():
            for kind, which, cu, slot in list(s['edges']):
                if writes_slot(summaries, cu, slot):
                    if kind == 'param' and which not in s['params']:
                        s['params'].add(which)
                        changed = True
                    elif kind == 'this' and not s['this']:
                        s['this'] = True
                        changed = True
            for cu, vals in s['sites']:
                o = summaries.get(cu)
                if o is None or o is s:
                    continue
                for g, gv in list(o['gvals'].items()):
                    mine = s['gvals'].setdefault(g, set())
                    for v in gv:
                        if v[0] == 'param':
                            v = vals[v[1]] if v[1] < len(vals) else ('any',)
                        if v not in mine:
                            mine.add(v)
                            changed = True
            for cu in s['calls']:
                o = summaries.get(cu)
                if o is None or o is s:
                    continue
                if not o['globals'] <= s['globals']:
                    s['globals'] |= o['globals']
                    changed = True
                if not o['greads'] <= s['greads']:
                    s['greads'] |= o['greads']
                    changed = True


def writes_slot(summaries, cu, slot):
    s = summaries.get(cu)
    if s is None:
        return True  # no definition in the tree: take it as changing
    return s['this'] if slot == 'this' else slot in s['params']


def judge(summaries, operands_effects):
    """The reason two operands depend on each other, or None."""
    ws, gw, gr, gv = [], [], [], []
    for writes, maybe, reads, calls, gvals, sites in operands_effects:
        w = set(map(tuple, writes))
        for t, cu, slot in maybe:
            if writes_slot(summaries, cu, slot):
                w.add(tuple(t))
        g_w, g_r = set(), set()
        for cu in calls:
            s = summaries.get(cu)
            if s is not None:
                g_w |= s['globals']
                g_r |= s['greads']
        values = {g: set(v) for g, v in gvals.items()}
        for cu, vals in sites:
            s = summaries.get(cu)
            if s is None:
                continue
            for g, stored in s['gvals'].items():
                for v in stored:
                    if v[0] == 'param':
                        v = vals[v[1]] if v[1] < len(vals) else ('any',)
                    values.setdefault(g, set()).add(('any',) if v[0] == 'parm' else v)
        ws.append(w)
        gw.append(g_w)
        gr.append(g_r | {t[1] for t in map(tuple, reads) if t[0] == 'global'})
        gv.append(values)
    n = len(operands_effects)

    def one_store(g):
        # Operands that only store one and the same constant into g, none
        # reading it, leave the same g in either order.
        if any(g in r for r in gr):
            return False
        stored = set()
        for k in range(n):
            if g in gw[k]:
                stored |= gv[k].get(g) or {('any',)}
        return len(stored) == 1 and next(iter(stored))[0] == 'const'

    for i in range(n):
        for j in range(n):
            if i == j:
                continue
            reads_j = set(map(tuple, operands_effects[j][2])) | ws[j]
            hit = ws[i] & reads_j
            if hit:
                t = sorted(hit)[0]
                return t[0]
            shared = {g for g in gw[i] & (gr[j] | gw[j]) if not one_store(g)}
            if shared:
                return 'global ' + sorted(shared)[0].split('@')[-1]
    return None


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    jobs = os.cpu_count() or 2
    filt = ''
    rest = sys.argv[2:]
    while rest:
        a = rest.pop(0)
        if a == '-j':
            jobs = int(rest.pop(0))
        else:
            filt = a
    with open(os.path.join(build, 'compile_commands.json')) as f:
        db = json.load(f)
    entries = []
    for e in db:
        path = e['file']
        if not path.endswith('.cpp') or path[len(ROOT):].startswith('/build/') or (filt and filt not in path):
            continue
        args = e['command'].split()[1:]
        keep = []
        skip = False
        for a in args:
            if skip:
                skip = False
                continue
            if a == '-o':
                skip = True
                continue
            if a == '-c' or a.endswith('.cpp') or a.startswith('-fsanitize') or a.startswith('-W') or \
                    a.startswith('-fuse-ld'):
                continue
            keep.append(a)
        keep.append('-Wno-everything')
        entries.append((path, keep))
    summaries = {}
    candidates = {}
    with ProcessPoolExecutor(max_workers=jobs) as ex:
        for summary, found in ex.map(scan_tu, entries, chunksize=2):
            summaries.update(summary)
            for f in found:
                if f[0] == 'error':
                    print('error:', f[1], f[3], file=sys.stderr)
                    continue
                path, line, effs = f
                candidates.setdefault((path, line), []).append(effs)
    settle(summaries)
    results = []
    for (path, line), alternatives in candidates.items():
        if filt and filt not in path:
            continue
        for effs in alternatives:
            why = judge(summaries, effs)
            if why:
                text = ''
                try:
                    with open(os.path.join(ROOT, path), encoding='utf-8', errors='replace') as f:
                        text = f.readlines()[line - 1].strip()
                except Exception:
                    pass
                if 'eval-order: ok' not in text:
                    results.append((path, line, why, text[:170]))
                break
    for path, line, why, text in sorted(results):
        print(f'{path}:{line}: {why}: {text}')
    return 1 if results else 0


if __name__ == '__main__':
    sys.exit(main())
