#!/usr/bin/python3
"""Writes the About box's licence text as a C++ source file.

One section per open-source library that the program contains. Each section
is the library's name on a line of its own, then the library's own licence
wording as its Debian package's machine-readable copyright file
(/usr/share/doc/<package>/copyright) states it for the upstream files: the
copyright notices of the "Files: *" paragraph and the text of its licence.
The file's packaging fields (Format:, Upstream-Name:, Source:, Files:, ...)
and the paragraphs about the Debian packaging itself are left out.

usage: licence_gen.py OUTPUT.cpp SECTION...

SECTION is NAME=PACKAGE, which starts a section from the package's
"Files: *" paragraph, or +LABEL=FILES, which adds to the section before it
the notice of the package's paragraph whose Files: field is FILES, under a
line of its own reading LABEL (a component of the library under a licence
of its own).

The build fails when a package has no copyright file, or the file no such
paragraph or no text for its licence, rather than ship an About box that
leaves a licence out.
"""

import os
import re
import sys

# A field starts a line of its own: "Name: value". Continuation lines are
# indented; a continuation line holding "." alone is an empty line.
FIELD = re.compile(r"^([A-Za-z][A-Za-z0-9-]*):\s?(.*)$")
# A list item of a licence (the numbered conditions) starts a line of its own
# even where the file sets no empty line before it.
LIST_ITEM = re.compile(r"^([-*\u2022]|\(?[0-9a-z]{1,3}[.)])\s")


def fail(message):
    sys.exit("licence_gen: " + message)


def read_paragraphs(path):
    """The copyright file as a list of paragraphs: dicts from field name to
    the lines of its value (the first line, then the continuation lines)."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    paragraphs = []
    current = {}
    field = None
    for raw in text.splitlines():
        line = raw.rstrip()
        if not line.strip():
            if current:
                paragraphs.append(current)
            current, field = {}, None
            continue
        if raw[0] in " \t":
            if field is None:
                fail(f"{path}: continuation line outside a field: {raw!r}")
            value = line.strip()
            current[field].append("" if value == "." else value)
            continue
        m = FIELD.match(line)
        if not m:
            fail(f"{path}: not a field: {raw!r}")
        field = m.group(1)
        current[field] = [m.group(2).strip()]
    if current:
        paragraphs.append(current)
    return paragraphs


def reflow(lines):
    """One line per paragraph; paragraphs set apart by one empty line; the
    items of a list each on a line of their own."""
    out = []
    current = []

    def flush():
        if current:
            out.append(" ".join(current))
            current.clear()

    for line in lines:
        if not line:
            flush()
            if out and out[-1] != "":
                out.append("")
            continue
        if LIST_ITEM.match(line):
            flush()
        current.append(line)
    flush()
    while out and out[-1] == "":
        out.pop()
    return out


def copyright_lines(value):
    """The notices of a Copyright: field, one holder a line, each reading
    as a notice of its own."""
    notices = []
    for line in value:
        line = line.strip().rstrip(",").strip()
        if not line:
            continue
        if not re.match(r"(?i)^(copyright|\(c\)|\u00a9)", line):
            line = "Copyright (c) " + line
        notices.append(line)
    return notices


def licence_wording(path, paragraphs, files):
    """The copyright notices and the licence text of the paragraph whose
    Files: field is `files`."""
    stanza = next((p for p in paragraphs if " ".join(p.get("Files", [])).strip() == files), None)
    if stanza is None:
        fail(f"{path}: no paragraph for the files {files!r}")
    if "License" not in stanza:
        fail(f"{path}: the files {files!r} name no licence")
    short_name, *body = stanza["License"]
    if not any(body):
        # The text stands in a paragraph of its own, named by the licence.
        standalone = next((p for p in paragraphs
                           if "Files" not in p and p.get("License", [""])[0] == short_name
                           and any(p["License"][1:])), None)
        if standalone is None:
            fail(f"{path}: no text for the licence {short_name!r}")
        body = standalone["License"][1:]
    text = reflow(body)
    # A notice that the licence text repeats word for word is given once.
    notices = [n for n in copyright_lines(stanza.get("Copyright", [])) if n not in text]
    return notices, text


def build_text(sections):
    parts = []
    for name, package, components in sections:
        path = f"/usr/share/doc/{package}/copyright"
        if not os.path.isfile(path):
            fail(f"{package} has no {path}")
        paragraphs = read_paragraphs(path)
        lines = [name]
        for label, files in [(None, "*")] + components:
            notices, text = licence_wording(path, paragraphs, files)
            if label is not None:
                lines += ["", label]
            elif notices:
                lines.append("")
            lines += notices
            lines += [""] + text
        parts.append("\n".join(lines))
    # Sections are set apart by three empty lines; the text ends with two
    # line breaks.
    return "\n\n\n\n".join(parts) + "\n\n"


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
        elif 32 <= b < 127 and c != "?":  # no trigraphs
            line += c
        else:
            line += "\\%03o" % b  # octal escapes end after three digits
        if len(line) > 100:
            pieces.append(line)
            line = ""
    if line:
        pieces.append(line)
    return "\n".join('      "' + p + '"' for p in pieces)


def parse_sections(args):
    sections = []
    for arg in args:
        if "=" not in arg:
            fail(f"not NAME=PACKAGE or +LABEL=FILES: {arg!r}")
        key, value = arg.split("=", 1)
        if key.startswith("+"):
            if not sections:
                fail(f"{arg!r} belongs to no section")
            sections[-1][2].append((key[1:], value))
        else:
            sections.append((key, value, []))
    return sections


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    output = argv[1]
    sections = parse_sections(argv[2:])
    text = build_text(sections)

    package_list = "\n".join(
        '   {"%s", "%s"},' % (name.replace('"', '\\"'), package) for name, package, _ in sections)
    source = f"""// Generated by ui/licence/licence_gen.py from the Debian copyright files of
// the libraries this program contains. Do not edit.
#include "ui/licence.hpp"

namespace ui {{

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

}}  // namespace ui
"""
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(source)
    os.replace(tmp, output)


if __name__ == "__main__":
    main(sys.argv)
