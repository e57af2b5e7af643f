#!/usr/bin/env python3
"""Only engines speak SQL: fails on a C++ string literal that begins a statement in a window-layer file.

A literal counts when, after blanks or "(", it begins (any case) with one of the statement words below; raw
strings count too. The files looked at are those the build lists (CMake writes them: every source of a
production target that is neither an engine nor under platform/db, test and benchmark targets left out).
A line of the allow-list names a file, an anchor (a line number, a text the literal's line holds, or "*"
for every literal of a file whose statements move next) and why the window keeps that text:

    path/to/file.cpp | anchor | reason

  sqlliterals.py check SOURCE_DIR FILE_LIST ALLOW_LIST   report every literal not allowed; exit 1 if any
  sqlliterals.py count SOURCE_DIR FILE_LIST              literals per file, allowed or not
  sqlliterals.py selftest                                plants one literal of each kind and checks each is caught
"""
import os
import re
import sys
import tempfile

WORDS = ("SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "MERGE", "EXEC", "CREATE", "ALTER", "DROP", "TRUNCATE",
         "REPLACE", "PRAGMA", "SET", "BEGIN", "START", "COMMIT", "ROLLBACK", "SAVEPOINT")
STATEMENT = re.compile(r"^[\s(]*(" + "|".join(WORDS) + r")\b", re.IGNORECASE)
PREFIX = re.compile(r"(?:u8|u|U|L)?R?$")


def literals(text):
    """Yields (line, body) for every string literal of C++ source text, comments and character literals skipped."""
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "'":
            # A digit separator (1'000) is not a character literal.
            if i > 0 and (text[i - 1].isalnum() and not PREFIX.fullmatch(_word_before(text, i))):
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            prefix = _word_before(text, i)
            start = line
            if prefix.endswith("R") and PREFIX.fullmatch(prefix):
                open_paren = text.find("(", i + 1)
                delim = text[i + 1:open_paren]
                close = text.find(")" + delim + '"', open_paren + 1)
                close = n if close < 0 else close
                body = text[open_paren + 1:close]
                end = close + len(delim) + 2
            else:
                j = i + 1
                while j < n and text[j] != '"' and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                body = text[i + 1:j]
                end = j + 1
            line += text.count("\n", i, min(end, n))
            yield start, body
            i = end
        else:
            i += 1


def _word_before(text, i):
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i]


def statements(text):
    """(line, body) of each literal that begins a statement."""
    return [(ln, body) for ln, body in literals(text) if STATEMENT.match(body)]


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return sorted({ln.strip() for ln in f if ln.strip()})


def read_allow(path):
    """{file: [anchor, ...]}; a line without a reason is refused."""
    allow, bad = {}, []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            text = raw.strip()
            if not text or text.startswith("#"):
                continue
            parts = [p.strip() for p in text.split("|")]
            if len(parts) != 3 or not all(parts):
                bad.append(f"{path}:{number}: linha sem ficheiro, âncora e razão")
                continue
            allow.setdefault(parts[0], []).append(parts[1])
    return allow, bad


def _allowed(anchors, number, line_text):
    return any(a == "*" or a == str(number) or (not a.isdigit() and a in line_text) for a in anchors)


def check(root, files, allow):
    """Messages for every statement literal not on the allow-list, and for allow-list lines that match nothing."""
    found, used = [], set()
    for rel in files:
        path = os.path.join(root, rel)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines = text.split("\n")
        anchors = allow.get(rel, [])
        for number, body in statements(text):
            hit = [a for a in anchors if _allowed([a], number, lines[number - 1])]
            if hit:
                used.update((rel, a) for a in hit)
            else:
                found.append(f"{rel}:{number}: SQL numa janela: \"{body[:60]}\"")
    for rel, anchors in allow.items():
        for a in anchors:
            if (rel, a) not in used:
                found.append(f"{rel}: a linha da lista de exceções ({a}) já não corresponde a nada")
    return found


def selftest():
    planted = {
        "plain.cpp": 'auto q = QStringLiteral("SELECT id FROM tbX WHERE id = ?");\n',
        "raw.cpp": 'const char *s = R"sql(\n  update tbX SET a = 1)sql";\n',
        "paren.cpp": 'run(u"(  with t AS (SELECT 1) SELECT * FROM t");\n',
    }
    for word in WORDS:
        planted[f"word_{word.lower()}.cpp"] = f'x = "  {word.lower()} something";\n'
    quiet = ('// "SELECT in a comment"\n/* "DELETE FROM x" */\nchar c = \'"\'; int n = 1\'000;\n'
             'auto a = "Settings"; auto b = "Deleted rows"; auto d = "Selecionar";\n')
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for name, text in {**planted, "quiet.cpp": quiet}.items():
            with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                f.write(text)
        found = check(root, sorted(planted) + ["quiet.cpp"], {})
        for name in planted:
            if not any(m.startswith(name + ":") for m in found):
                failures.append(f"não apanhou o literal plantado em {name}")
        failures += [f"falso positivo: {m}" for m in found if m.startswith("quiet.cpp")]
        raw_line = [m for m in found if m.startswith("raw.cpp:")]
        if raw_line and not raw_line[0].startswith("raw.cpp:1:"):
            failures.append(f"linha errada: {raw_line[0]}")
        allowed = check(root, ["plain.cpp", "raw.cpp", "paren.cpp"],
                        {"plain.cpp": ["tbX WHERE"], "raw.cpp": ["1"], "paren.cpp": ["*"]})
        if allowed:
            failures.append(f"a lista de exceções não foi respeitada: {allowed}")
        stale = check(root, ["plain.cpp"], {"plain.cpp": ["tbX WHERE", "7"]})
        if len(stale) != 1:
            failures.append(f"uma exceção que já não corresponde a nada não foi dita: {stale}")
    for f in failures:
        print(f)
    print(f"{len(planted) + 3 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "selftest":
        return selftest()
    if len(argv) == 4 and argv[1] == "count":
        root, files = argv[2], read_list(argv[3])
        total = 0
        for rel in files:
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                hits = statements(f.read())
            if hits:
                total += len(hits)
                print(f"{len(hits):4d} {rel}")
        print(f"{total} literais em {sum(1 for _ in files)} ficheiros")
        return 0
    if len(argv) == 5 and argv[1] == "check":
        root, files = argv[2], read_list(argv[3])
        allow, bad = read_allow(argv[4])
        found = bad + check(root, files, allow)
        for m in found:
            print(m)
        if found:
            print(f"{len(found)} literais de SQL fora dos motores (mude-os para o motor do subsistema)")
            return 1
        print(f"sem SQL fora dos motores em {len(files)} ficheiros")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
