#!/usr/bin/env python3
"""Groups C++ sources for a unity build without letting two files that share a
file-local name land in one translation unit.

    unity_groups.py <output.cmake> <batch size> <group prefix> <source>...

In a unity build the files of a group are compiled as one, so their anonymous
namespaces merge and their `static` functions meet: two files with a helper of
the same name would either not compile or, worse, a call could pick the other
file's overload. Every name a file declares at namespace scope inside an
anonymous namespace or with `static` is collected (an over-approximation: any
identifier before `(`, `=`, `;`, `{` or `[` there), together with every other
name the file defines at namespace scope; a file joins a group only if none of
its local names is a name of a file already in it, nor the reverse. Files with
a `#define` outside a function are left out of every group and compiled alone;
files with namespace-scope `using namespace` directives are grouped only with
files that have the same ones. The output sets UNITY_GROUP on each grouped
source; CMake compiles ungrouped sources as usual.

Every source is read at each configure, and a build reconfigures after any
edit, so what was read is kept beside the output (`<output>.names.json`, by
path, modification time and size): only the edited files are read again.
"""
import json
import os
import re
import sys

TOKEN = re.compile(r'[A-Za-z_]\w*|\d[\w.\']*|::|->|\S')
NAME_BEFORE = {"(", "=", ";", "{", "[", ":"}
KEYWORDS = {
    "const", "constexpr", "inline", "static", "struct", "class", "enum", "union", "using",
    "typename", "template", "namespace", "operator", "return", "noexcept", "override",
    "final", "public", "private", "protected", "virtual", "explicit", "extern", "auto",
    "void", "bool", "char", "int", "long", "short", "unsigned", "signed", "double", "float",
    "thread_local", "mutable", "volatile", "consteval", "constinit", "decltype", "sizeof",
    "default", "delete", "true", "false", "nullptr", "this", "if", "for", "while", "switch",
    # GoogleTest's macros at namespace scope (each test's class name is unique anyway)
    "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P", "TYPED_TEST_SUITE",
}


def strip(text):
    """Source without comments, string/char literals and preprocessor lines.
    Returns (code, defines_outside_functions, has_using_namespace)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            delim = text[i + 2:k]
            j = text.find(")" + delim + '"', k)
            i = n if j < 0 else j + len(delim) + 2
            out.append('""')
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
        else:
            out.append(c)
            i += 1
    code = "".join(out)
    lines = code.split("\n")
    defines = any(re.match(r"\s*#\s*define\b", l) for l in lines)
    code = "\n".join("" if re.match(r"\s*#", l) else l for l in lines)
    return code, defines


def names_of(path):
    """(local names, all namespace-scope names, standalone?, using-directives) of one source."""
    with open(path, encoding="utf-8", errors="replace") as f:
        code, defines = strip(f.read())
    toks = TOKEN.findall(code)
    local, every = set(), set()
    standalone = defines
    using = set()
    stack = []  # 'ns', 'anon' or 'other' per open brace
    paren = 0
    stmt = []  # tokens of the current namespace-scope statement
    enum_body = False
    for idx, t in enumerate(toks):
        at_ns = all(s in ("ns", "anon") for s in stack)
        if t == "{":
            if at_ns and paren == 0:
                if stmt[:1] == ["namespace"] and len(stmt) == 1:
                    stack.append("anon")
                    stmt = []
                    continue
                if stmt[:1] == ["namespace"] or stmt[-2:] == ["extern", '""'] or stmt == ["extern", '""']:
                    stack.append("ns")
                    stmt = []
                    continue
                if idx > 0 and toks[idx - 1] not in (")", "const", "noexcept", "override") and "enum" in stmt and "class" not in stmt and "struct" not in stmt:
                    enum_body = True
                record(stmt + ["{"], stack, local, every)
                stmt = []
            stack.append("other")
            continue
        if t == "}":
            if stack:
                kind = stack.pop()
                if kind == "other" and enum_body and all(s in ("ns", "anon") for s in stack):
                    enum_body = False
            continue
        if not at_ns:
            if enum_body and len(stack) >= 1 and all(s in ("ns", "anon") for s in stack[:-1]) and re.match(r"[A-Za-z_]\w*$", t):
                (local if "anon" in stack else every).add(t)
            continue
        if t == "(":
            paren += 1
        elif t == ")":
            paren -= 1
        stmt.append(t)
        if t == ";" and paren == 0:
            if stmt[:2] == ["using", "namespace"]:
                using.add("".join(stmt[2:-1]) + "@" + "/".join(stack))
            record(stmt, stack, local, every)
            stmt = []
    return local, every | local, standalone, frozenset(using)


def record(stmt, stack, local, every):
    depth = 0
    found = []
    for i, t in enumerate(stmt):
        if t in ("(", "["):
            if depth == 0 and i > 0 and re.match(r"[A-Za-z_]\w*$", stmt[i - 1]) and stmt[i - 1] not in KEYWORDS:
                found.append(stmt[i - 1])
            depth += 1
        elif t in (")", "]"):
            depth -= 1
        elif depth == 0 and t in NAME_BEFORE and i > 0 and re.match(r"[A-Za-z_]\w*$", stmt[i - 1]) and stmt[i - 1] not in KEYWORDS:
            found.append(stmt[i - 1])
    # A namespace-scope `const` or `constexpr` object has internal linkage like
    # a `static` one (a command family's `kFamily` in every file); counting a
    # function returning a const type too only keeps files further apart.
    is_local = "anon" in stack or "static" in stmt[: max(1, len(stmt))] or (
        stmt[:1] in (["const"], ["constexpr"]) and "extern" not in stmt)
    (local if is_local else every).update(found)


def cached_names(sources, cache_path):
    """names_of() of every source, reusing what the last run read of a file unchanged since."""
    try:
        with open(cache_path, encoding="utf-8") as f:
            cache = json.load(f)
    except (OSError, ValueError):
        cache = {}
    fresh, result = {}, {}
    for src in sources:
        st = os.stat(src)
        stamp = [st.st_mtime_ns, st.st_size]
        hit = cache.get(src)
        if hit and hit[0] == stamp:
            local, every, standalone, using = hit[1]
            names = (set(local), set(every), standalone, frozenset(using))
        else:
            names = names_of(src)
        result[src] = names
        local, every, standalone, using = names
        fresh[src] = [stamp, [sorted(local), sorted(every), standalone, sorted(using)]]
    if fresh != cache:
        tmp = cache_path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(fresh, f)
        os.replace(tmp, cache_path)
    return result


def main():
    out, batch, prefix, sources = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    groups = []  # [members, local names, all names, using-directives]
    lines = []
    alone = []
    names = cached_names(sorted(set(sources)), out + ".names.json")
    for src in sorted(sources):
        local, every, standalone, using = names[src]
        if standalone:
            alone.append(src)
            continue
        for g in groups:
            if len(g[0]) < batch and g[3] == using and not (local & g[2]) and not (every & g[1]):
                g[0].append(src)
                g[1] |= local
                g[2] |= every
                break
        else:
            groups.append([[src], set(local), set(every), using])
    for i, g in enumerate(groups):
        if len(g[0]) == 1:
            continue
        for src in g[0]:
            lines.append(f'set_source_files_properties("{src}" PROPERTIES UNITY_GROUP {prefix}{i})')
    text = "# Generated by cmake/unity_groups.py at configure time.\n" + "\n".join(lines) + "\n"
    try:
        with open(out, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
