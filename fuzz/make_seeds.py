#!/usr/bin/env python3
"""Writes the fuzz harnesses' seed corpora and dictionaries from the tests'
fixtures: the string literals of the tests of number texts, expressions,
the line reader, the ASCII import and the console files, the text files of
tests/data, the
function table of the math library, and (through fuzz_seed_images, built in
the fuzz build) the stored records as the tests build them.

    fuzz/make_seeds.py [<fuzz build>/fuzz/fuzz_seed_images]

Run it again after changing those fixtures; the output is committed.
"""
import ast
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(HERE, "corpus")
DICT = os.path.join(HERE, "dict")

# A C or wide string literal, possibly split in pieces ("a" "b").
LITERAL = re.compile(r'L?"((?:[^"\\\n]|\\.)*)"')


def literals(path):
    """The string literals of a test source, with C escapes resolved."""
    text = open(os.path.join(ROOT, path), encoding="utf-8").read()
    out = []
    for m in LITERAL.finditer(text):
        body = m.group(1)
        try:
            value = ast.literal_eval('"' + body.replace("'", "\\'") + '"')
        except (SyntaxError, ValueError):
            continue
        out.append(value)
    return out


def write(harness, data):
    folder = os.path.join(CORPUS, harness)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def encode(text):
    return text.encode("latin-1", errors="replace")


def numbers():
    reals = [0.0, 1.0, -12345.678, 1e-4, 0.00010001, 1e300, float("inf"), float("nan"), 5e-324]
    texts = sorted({t for t in literals("tests/mathlib/test_numbers.cpp") if 1 <= len(t) <= 64})
    for i, t in enumerate(texts):
        write("numbers", struct.pack("<dB", reals[i % len(reals)], 255 - i % 200) + encode(t))


def expressions():
    texts = sorted({t for t in literals("tests/mathlib/test_expr.cpp") if t and len(t) < 200})
    texts += ["x^2-2", "sin(x)-0.5", "exp(x)-10", "jn(2,x)", "fact(x)-24", "x*x*x-x"]
    for i, t in enumerate(texts):
        write("expr", struct.pack("<Bdd", i % 6, -1.0 - i, 2.0 + i) + encode(t))


def line_files():
    """Files of the line reader's and the import's tests."""
    files = [t for t in literals("tests/filelib/test_lines.cpp") if "\n" in t]
    files += [t for t in literals("tests/filelib/test_ascii_import.cpp") if "\n" in t and len(t) > 3]
    data = [encode(t) for t in files]
    folder = os.path.join(ROOT, "tests", "data")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            data.append(f.read())
    return data


def ascii_files():
    data = line_files()
    for d in data:
        write("lines", d)
    # Separator, skipped lines, column count, titles and starting length.
    settings = [(1, 0, 2, 0x21), (0, 2, 2, 0x15), (3, 0, 2, 0x20), (2, 1, 2, 0x41), (1, 0, 25, 0x09)]
    for i, d in enumerate(data):
        s = settings[i % len(settings)]
        write("ascii_import", bytes(s) + d)


def console_files():
    """The console and history files of the console files' tests, beside
    the hand-made seeds (those written here are named by their hash)."""
    folder = os.path.join(CORPUS, "console_files")
    for name in os.listdir(folder):
        if re.fullmatch(r"[0-9a-f]{16}", name):
            os.remove(os.path.join(folder, name))
    texts = sorted({t for t in literals("tests/console/test_console_files.cpp") if "\n" in t})
    for t in texts:
        write("console_files", t.encode("utf-8", errors="surrogateescape"))


def records(tool):
    if tool is None:
        print("fuzz_seed_images not given: the record seeds are left as they are")
        return
    for h in ("plot_record", "column", "stats", "fit_model"):
        shutil.rmtree(os.path.join(CORPUS, h), ignore_errors=True)
    subprocess.run([tool, CORPUS], check=True)


def dictionaries():
    os.makedirs(DICT, exist_ok=True)
    source = open(os.path.join(ROOT, "mathlib", "ml_functions.cpp"), encoding="utf-8").read()
    names = sorted(set(re.findall(r'\{L"([A-Za-z_][A-Za-z0-9_]*)", f_', source)))
    words = names + ["(", ")", ",", "^", "%", "e+", "E-", "1e308", "0.5", "x"]
    with open(os.path.join(DICT, "expr.dict"), "w") as f:
        f.write("# Function names of the math library and the expression's tokens.\n")
        for w in words:
            f.write('"%s"\n' % w)
    numbers = ["%", ".", "e+", "e-", "E+0", "e+000", "#INF", "#IND", "#QNAN", "inf", "nan",
               "%.3f", "%10.4e", "%g", "%#", "%-+0 ", "\\x00", "0000", "99"]
    with open(os.path.join(DICT, "numbers.dict"), "w") as f:
        f.write("# Pieces of number texts and number formats.\n")
        for w in numbers:
            f.write('"%s"\n' % w)
    ascii = ["\\x0d\\x0a", "\\x0a", "\\x09", ";", ",", " ", "1e-9", "1.5E+03", "-",
             "\\xef\\xbb\\xbf", "\\xc3\\xa9", "F (Hz)"]
    for name in ("ascii_import", "lines"):
        with open(os.path.join(DICT, name + ".dict"), "w") as f:
            f.write("# Line ends, separators, numbers and UTF-8 pieces of data files.\n")
            for w in ascii:
                f.write('"%s"\n' % w)


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else None
    for h in ("numbers", "expr", "lines", "ascii_import"):
        shutil.rmtree(os.path.join(CORPUS, h), ignore_errors=True)
    numbers()
    expressions()
    ascii_files()
    console_files()
    records(tool)
    dictionaries()


if __name__ == "__main__":
    main()
