#!/usr/bin/env python3
"""Writes the manual page korvand.1 from the command line's own help.

Usage: make_man.py OUTPUT VERSION DATADIR DOCDIR KORVAND [ARG...]

KORVAND [ARG...] starts the program (an emulator may come first). Its --help and every
subcommand's --help, found through their "Commands:" lists, become the page, so the page
says what the program says.
"""

import re
import subprocess
import sys

HEADER = re.compile(r"^([A-Z][A-Za-z ]*):$")
ITEM = re.compile(r"^  (\S.*?)(?: {2,}(\S.*))?$")
# The parser's own lists (options, positionals, subcommands) start descriptions at this column;
# a name may end a single space before it.
COLUMN = 30
CONSTRAINT = re.compile(r" (Needs|Excludes): (.*)$")


def escape(text):
    text = text.replace("\\", "\\e")
    return "\\&" + text if text[:1] in (".", "'") else text


def literal(text):
    """Command names, options and examples: hyphens that stay hyphens when copied."""
    return escape(text).replace("-", "\\-")


def help_of(program, words):
    result = subprocess.run(program + words + ["--help"], capture_output=True, text=True,
                            check=True)
    return result.stdout


def parse(text):
    """The help as (description, usage, [(section, [lines])]); lines keep their indent."""
    lines = text.rstrip("\n").split("\n")
    description = lines[0]
    usage = ""
    sections = []
    for line in lines[1:]:
        if line.startswith("Usage: "):
            usage = line[len("Usage: "):]
        elif HEADER.match(line):
            sections.append((HEADER.match(line).group(1), []))
        elif line.startswith(" ") and sections:
            sections[-1][1].append(line)
        elif line:
            # A paragraph of its own ("Keys: ..."), or "Example: korvand ..." on one line.
            sections.append(("", [line]))
    return description, usage, sections


def items(lines, column=None):
    """Name and description pairs; a long name has its description on the next lines."""
    result = []
    for line in lines:
        if column is not None and len(line) > column and line[column - 1] != " ":
            name, text = line.strip(), ""  # too long a name: the description follows below
        elif column is not None:
            name, text = line[:column].strip(), line[column:].strip()
        else:
            match = ITEM.match(line)
            name, text = (match.group(1), match.group(2) or "") if match else ("", line.strip())
        if name:
            result.append([name, text])
        elif result:
            result[-1][1] = (result[-1][1] + " " + text).strip()
    return result


def option_term(name):
    """'-o,--output TEXT Excludes: --frames' as the term and the constraint sentence."""
    constraint = ""
    match = CONSTRAINT.search(name)
    if match:
        constraint = f"{match.group(1)}: {match.group(2)}."
        name = name[:match.start()]
    flags, _, argument = name.partition(" ")
    term = ", ".join(f"\\fB{literal(flag)}\\fR" for flag in flags.split(","))
    if argument:
        term += f" \\fI{literal(argument)}\\fR"
    return term, constraint


def write_items(out, lines, options):
    for name, text in items(lines, COLUMN):
        out.append(".TP")
        if options:
            term, constraint = option_term(name)
            text = f"{text} {constraint}".strip()
        else:
            word, _, rest = name.partition(" ")
            term = f"\\fI{literal(word)}\\fR" + (f" {literal(rest)}" if rest else "")
        out.append(term)
        out.append(escape(text))


def write_examples(out, lines):
    out.append(".RS")
    out.append(".nf")
    for line in lines:
        out.append(literal(line.strip()))
    out.append(".fi")
    out.append(".RE")


def write_sections(out, sections, skip=()):
    for title, lines in sections:
        if title in skip:
            continue
        if title in ("Options", "Arguments"):
            write_items(out, lines, title == "Options")
        elif title == "Exit status":
            out.append(".PP")
            out.append("Exit status:")
            for code, text in items(lines):
                out.append(f".TP\n.B {code}\n{escape(text)}")
        elif title.startswith("Example"):
            out.append(".PP")
            out.append("Example:")
            write_examples(out, lines)
        elif title == "":
            out.append(".PP")
            text = lines[0]
            if text.startswith("Example: "):
                out.append("Example:")
                write_examples(out, [text[len("Example: "):]])
            else:
                out.append(escape(text))
        else:
            # A section this script does not know yet still reaches the page, as it is.
            out.append(".PP")
            out.append(escape(title) + ":")
            write_examples(out, lines)


def subcommands(sections):
    for title, lines in sections:
        if title == "Commands":
            return items(lines, COLUMN)
    return []


def write_command(out, program, words):
    description, usage, sections = parse(help_of(program, words))
    out.append(f'.SS "{literal(usage)}"')
    out.append(escape(description[:1].upper() + description[1:]) + ".")
    write_sections(out, sections, skip=("Commands",))
    for name, _ in subcommands(sections):
        write_command(out, program, words + [name])


def main():
    output, version, datadir, docdir = sys.argv[1:5]
    program = sys.argv[5:]
    description, usage, sections = parse(help_of(program, []))
    summary = description.split(": ", 1)[-1].rstrip(".")
    out = [
        f'.TH KORVAND 1 "" "korvand {escape(version)}" "User Commands"',
        ".nh",
        ".SH NAME",
        f"korvand, korvand\\-sf \\- {escape(summary)}",
        ".SH SYNOPSIS",
        f"\\fBkorvand\\fR {literal(usage.partition(' ')[2])}",
        ".SH DESCRIPTION",
        escape(description),
        "Without a command it starts the interactive program in the current directory, a "
        "workspace that \\fBkorvand init\\fR makes.",
        ".PP",
        "\\fBkorvand\\-sf\\fR is the same program built with software floating point, for "
        "machines without a floating\\-point unit; it takes the same commands and options, and "
        "has no drawing mode 0.",
        ".SH OPTIONS",
    ]
    write_sections(out, sections, skip=("Commands", "Examples", "Exit status"))
    out.append(".SH COMMANDS")
    for name, _ in subcommands(sections):
        write_command(out, program, [name])
    for title, lines in sections:
        if title == "Examples":
            out.append(".SH EXAMPLES")
            for command, text in items(lines):
                out.append(f".TP\n.B {literal(command)}\n{escape(text)}")
    for title, lines in sections:
        if title == "Exit status":
            out.append('.SH "EXIT STATUS"')
            for code, text in items(lines):
                out.append(f".TP\n.B {code}\n{escape(text)}")
    out += [
        ".SH ENVIRONMENT",
        "The program reads no variables of its own; the settings live in KORVAND.CFG.",
        ".TP",
        ".B DISPLAY\\fR, \\fPWAYLAND_DISPLAY",
        "The display the window opens on. Without one, the interactive program asks whether to "
        "go on; the commands need no display (but \\fBplay\\fR).",
        ".TP",
        ".B SDL_VIDEODRIVER",
        "The window system the window uses, instead of X11, Wayland or the console in that "
        "order.",
        ".TP",
        ".B PATH",
        "Where \\fBexport\\fR looks for \\fBffmpeg\\fR(1) to write MP4 and WebM.",
        ".SH FILES",
        ".TP",
        f".I {literal(datadir)}",
        "The font KORVAND.FNF, the help korvand.hlp and korvand.lex, as \\fBkorvand init\\fR "
        "writes them, and the gallery of example documents in \\fIexamples\\fR, each also in "
        "its text form (\\fINAME.WBJ.txt\\fR).",
        ".TP",
        ".I KORVAND.CFG\\fR, \\fPKORVAND.RGB\\fR, \\fPKORVAND.FNF",
        "The settings, the system colour chart and the user font of a workspace, in the current "
        "directory; \\fBkorvand init\\fR writes them. Without them the commands use the "
        "built\\-in defaults.",
        ".TP",
        ".I NAME.VAR",
        "The compile state of the video NAME.VDO beside it, which \\fBcompile \\-\\-continue\\fR "
        "goes on from.",
        ".TP",
        ".I /usr/share/consolefonts/Uni2\\-VGA8.psf.gz",
        "The console font of the text screen's characters.",
        ".SH \"SEE ALSO\"",
        "\\fBffmpeg\\fR(1).",
        f"The tutorial \\fI{literal(docdir)}/docs/TUTORIAL.md\\fR and the language reference "
        f"\\fI{literal(docdir)}/docs/LANGUAGE.md\\fR; the reference is also the help behind F1.",
    ]
    with open(output, "w", encoding="utf-8") as page:
        page.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
