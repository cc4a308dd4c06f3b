#!/usr/bin/python3
"""Writes the About box's licence text as a C++ source file.

Each library that the executable is linked with or compiles in is named by
one of its files; the Debian package that owns the file (dpkg -S) gives the
licence: its /usr/share/doc/<package>/copyright file, taken word for word.
Lines are joined into one line per paragraph so the About box can wrap
them. The build fails when a file has no package or a package no copyright
file, rather than ship an About box that leaves a library out.

usage: licence_gen.py OUTPUT.cpp [--needed-of EXECUTABLE] [--name PACKAGE=NAME]...
                     [--skip PACKAGE]... [--append-licence NAME=PATH]... [NAME]=FILE...

--needed-of adds the shared libraries that the executable names as NEEDED
(what the linker kept, not what the link line offered), before the files
given; --skip leaves out packages of the platform's C and C++ runtime.
A library is named by --name for its package, else by the name given with
its file, else after its file (libXext.so.6 gives libXext); a package named
twice keeps its first section.
"""

import os
import re
import subprocess
import sys

# A field of a machine-readable copyright file ("Files:", "License:" ...)
# starts a line of its own; so do list items.
FIELD = re.compile(r"^[A-Z][A-Za-z-]*:(\s|$)")
TEXT_FIELDS = ("License", "Comment", "Disclaimer")
LIST_ITEM = re.compile(r"^\s*([-*\u2022]|\(?[0-9a-z]{1,3}[.)])\s")


def needed_libraries(executable):
    """The files of the shared libraries the executable names as NEEDED."""
    dynamic = subprocess.run(["readelf", "-d", executable], capture_output=True, text=True,
                             check=True).stdout
    sonames = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    cache = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True,
                           check=True).stdout
    paths = {}
    for line in cache.splitlines():
        m = re.match(r"\s*(\S+) \(([^)]*)\) => (\S+)", line)
        if m and "x86-64" in m.group(2) and m.group(1) not in paths:
            paths[m.group(1)] = m.group(3)
    files = []
    for soname in sonames:
        if soname not in paths:
            sys.exit(f"licence_gen: cannot find {soname}, needed by {executable}")
        files.append(paths[soname])
    return files


def owning_package(path):
    real = os.path.realpath(path)
    # The real file first: a .so link belongs to the -dev package, the file
    # it names to the library package itself. With a merged /usr, dpkg may
    # know a library under /lib rather than /usr/lib.
    candidates = [real, path]
    for c in list(candidates):
        if c.startswith("/usr/lib/"):
            candidates.append(c[len("/usr"):])
    for candidate in candidates:
        result = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if result.returncode == 0:
            # "package:arch: /path" (or "pkg1, pkg2: /path" for shared paths)
            first = result.stdout.splitlines()[0]
            return first.split(": ", 1)[0].split(",")[0].split(":")[0].strip()
    sys.exit(f"licence_gen: no Debian package owns {path}")


def reflow(text):
    """One line per paragraph; paragraphs and fields kept apart."""
    out = []
    current = []

    def flush(blank_after):
        if current:
            out.append(" ".join(current))
            current.clear()
        if blank_after and out and out[-1] != "":
            out.append("")

    for raw in text.splitlines():
        line = raw.rstrip()
        stripped = line.strip()
        if stripped in ("", "."):
            flush(True)
            continue
        # Field continuation lines are indented, so a match at the start
        # of a line is a new field.
        starts_line = FIELD.match(line) or LIST_ITEM.match(line) or (
            not raw.startswith(" ") and stripped.startswith(("Copyright", "(C)", "(c)", "\u00a9")))
        if starts_line:
            flush(False)
        current.append(stripped)
        if FIELD.match(line) and line.split(":", 1)[0] in TEXT_FIELDS:
            # The first line of a licence or comment field (a licence's short
            # name) stands alone; its text follows as paragraphs of its own.
            # Lists such as Files: and Copyright: are joined into one line.
            flush(False)
    flush(False)
    while out and out[-1] == "":
        out.pop()
    return "\n".join(out)


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", errors="replace")


def section(name, text):
    return name + "\n\n" + reflow(text)


def c_literal(text):
    data = text.encode("utf-8")
    pieces = []
    line = ""
    for b in data:
        c = chr(b)
        if c == "\n":
            line += "\\n"
            pieces.append(line)
            line = ""
            continue
        if c in "\\\"":
            line += "\\" + c
        elif 32 <= b < 127:
            line += c
        else:
            line += "\\%03o" % b  # octal escapes end after three digits
        if len(line) > 100:
            pieces.append(line)
            line = ""
    if line:
        pieces.append(line)
    return "\n".join('      "' + p + '"' for p in pieces)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    output = argv[1]
    libraries = []
    appended = []
    names = {}
    skip = set()
    needed_of = None
    args = argv[2:]
    i = 0
    while i < len(args):
        if args[i] == "--append-licence":
            name, path = args[i + 1].split("=", 1)
            appended.append((name, path))
            i += 2
        elif args[i] == "--name":
            package, name = args[i + 1].split("=", 1)
            names[package] = name
            i += 2
        elif args[i] == "--skip":
            skip.add(args[i + 1])
            i += 2
        elif args[i] == "--needed-of":
            needed_of = args[i + 1]
            i += 2
        else:
            name, path = args[i].split("=", 1)
            libraries.append((name, path))
            i += 1
    if needed_of:
        # The linked libraries first, then what is compiled in.
        libraries = [("", path) for path in needed_libraries(needed_of)] + libraries

    sections = []
    packages = []
    for name, path in libraries:
        p = owning_package(path)
        if p in skip or p in (q for _, q in packages):
            continue
        name = names.get(p) or name or os.path.basename(path).split(".so")[0]
        copyright = f"/usr/share/doc/{p}/copyright"
        if not os.path.isfile(copyright):
            sys.exit(f"licence_gen: {p} has no {copyright}")
        packages.append((name, p))
        sections.append(section(name, read_text(copyright)))
    for name, path in appended:
        sections.append(section(name, read_text(path)))

    # Sections are set apart by three empty lines; the text ends with two
    # line breaks.
    text = "\n\n\n\n".join(sections) + "\n\n"

    package_list = "\n".join(
        '   {"%s", "%s"},' % (name.replace('"', '\\"'), p) for name, p in packages)
    source = f"""// Generated by ui/licence_gen.py from the Debian copyright files of the
// libraries this program is built with. Do not edit.
#include "ui/licence.hpp"

namespace viewers {{

std::string const& licence_text()
{{
   static std::string const text(
{c_literal(text)});
   return text;
}}

std::span<licence_package const> licence_packages()
{{
   static licence_package const list[] = {{
{package_list}
   }};
   return list;
}}

}}  // namespace viewers
"""
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(source)
    os.replace(tmp, output)


if __name__ == "__main__":
    main(sys.argv)
