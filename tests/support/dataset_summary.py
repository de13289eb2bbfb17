#!/usr/bin/env python3
"""Independent summaries of delimited data files, for checking the data set reader.

For each file named (or every *.csv of a folder named) it prints tab-separated
lines: file, status (0, or -103 and the message), records, columns, kinds (one
letter per column: i integer, f continuous, t text), ids and, per text column,
states (names joined by \x1f), missing (cell count) and hash (FNV-1a 64 over
the records in order, each cell "?" when missing, "%d" when discrete, "%.9g" of
its single-precision value when continuous, followed by \x1f, each record by
\n), then end.

Fields come from Python's csv module (double quotes, blanks after a separator
skipped); the kinds follow the reader's rules written out here: a column of
whole numbers turns continuous at a number that is not a 32-bit whole number
and text at a field that is not a number as C's strtod reads it (blanks may
follow); earlier ints become "%d" texts and earlier floats "%.16g" texts;
states sort by bytes; "*" is missing in any case. csv does not tell a quoted
"*" from a plain one; none of the shared files has one.
"""

import csv
import math
import os
import re
import struct
import sys

MISSING_TOKEN = "*"
MISSING_INT = -1
MAX_UNSEPARATED_HEADER = 128

NUMBER = re.compile(
    r"[+-]?(?:0[xX](?:[0-9a-fA-F]+\.?[0-9a-fA-F]*|\.[0-9a-fA-F]+)(?:[pP][+-]?[0-9]+)?"
    r"|(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?"
    r"|[iI][nN][fF](?:[iI][nN][iI][tT][yY])?"
    r"|[nN][aA][nN](?:\([0-9A-Za-z_]*\))?)"
)


def parse_number(text):
    """strtod's value when a number leads the text and only spaces follow it."""
    body = text.lstrip(" \t\n\v\f\r")
    match = NUMBER.match(body)
    if not match or body[match.end():].strip(" ") != "":
        return None
    token = match.group(0)
    unsigned = token.lstrip("+-")
    if unsigned[:2] in ("0x", "0X"):
        value = float.fromhex(token)
    elif unsigned[:3].lower() == "nan":
        value = float("nan")
    else:
        value = float(token)
    return value


def as_float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def is_int32(x):
    return math.isfinite(x) and x == math.trunc(x) and -2147483648.0 <= x <= 2147483647.0


def fnv1a(data, h=0xCBF29CE484222325):
    for byte in data:
        h ^= byte
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


class Column:
    def __init__(self):
        self.kind = "i"
        self.cells = []      # int, float or state index; None when missing
        self.states = {}     # text -> first-appearance index

    def state(self, text):
        if text not in self.states:
            self.states[text] = len(self.states)
        return self.states[text]

    def add(self, token):
        """Appends the cell of one (already split) field."""
        if token == "" or token.lower() == MISSING_TOKEN.lower():
            self.cells.append(None)
            return
        if self.kind == "t":
            self.cells.append(self.state(token))
            return
        value = parse_number(token)
        if value is None:
            earlier = []
            for cell in self.cells:
                if cell is None:
                    earlier.append(None)
                elif self.kind == "i":
                    earlier.append(self.state("%d" % cell))
                else:
                    earlier.append(self.state("%.16g" % cell))
            self.kind = "t"
            self.cells = earlier + [self.state(token)]
        elif self.kind == "i" and is_int32(value):
            self.cells.append(None if int(value) == MISSING_INT else int(value))
        else:
            if self.kind == "i":
                self.kind = "f"
                self.cells = [None if c is None else as_float32(float(c)) for c in self.cells]
            f = as_float32(value)
            self.cells.append(None if not math.isfinite(f) else f)

    def finish(self):
        if self.kind != "t":
            return []
        names = sorted(self.states, key=lambda s: s.encode("latin-1"))
        rank = {self.states[name]: k for k, name in enumerate(names)}
        self.cells = [None if c is None else rank[c] for c in self.cells]
        return names


def split_header(line, separator):
    rows = list(csv.reader([line], delimiter=separator, quotechar='"', skipinitialspace=True, strict=False)) \
        if separator else [[line.lstrip(" ")]]
    return rows[0] if rows and rows[0] else [""]


def summarise(path):
    out = ["file\t" + os.path.basename(path)]
    with open(path, encoding="latin-1", newline="") as handle:
        first = handle.readline()
        if first == "":
            return out + ["status\t-103\tCan't read first line of file", "end"]
        first = first.rstrip("\n").rstrip("\r") if first.endswith("\n") else first.rstrip("\r")
        separator = next((c for c in "\t,; " if c in first), None)
        if separator is None and len(first) > MAX_UNSEPARATED_HEADER:
            return out + ["status\t-103\tFirst line has more than 128 characters and no separators were found", "end"]
        names = split_header(first, separator)
        if names[-1] == "":
            message = "The header line is empty" if len(names) == 1 else "Trailing separator found in the header line"
            return out + ["status\t-103\t" + message, "end"]
        for k, name in enumerate(names):
            if name == "":
                return out + ["status\t-103\tColumn name %d is empty" % (k + 1), "end"]
            if name in names[:k]:
                return out + ["status\t-103\tDuplicated column name: " + name, "end"]
        columns = [Column() for _ in names]
        reader = csv.reader(handle, delimiter=separator or "\x1e", quotechar='"', skipinitialspace=True,
                            strict=False)
        for row in reader:
            fields = row if row else [""]
            if len(fields) != len(columns):
                message = "Line %d: expected %d columns of data but found %d" % (
                    reader.line_num + 1, len(columns), len(fields))
                return out + ["status\t-103\t" + message, "end"]
            for column, field in zip(columns, fields):
                column.add(field)
    states = [column.finish() for column in columns]
    records = len(columns[0].cells)
    h = 0xCBF29CE484222325
    missing = 0
    for r in range(records):
        for column in columns:
            cell = column.cells[r]
            if cell is None:
                text = "?"
                missing += 1
            elif column.kind == "f":
                text = "%.9g" % cell
            else:
                text = "%d" % cell
            h = fnv1a(text.encode("latin-1") + b"\x1f", h)
        h = fnv1a(b"\n", h)
    out += ["status\t0", "records\t%d" % records, "columns\t%d" % len(columns),
            "kinds\t" + "".join(column.kind for column in columns), "ids\t" + "\x1f".join(names)]
    out += ["states\t%d\t%s" % (i, "\x1f".join(s)) for i, s in enumerate(states) if columns[i].kind == "t"]
    out += ["missing\t%d" % missing, "hash\t%016x" % h, "end"]
    return out


def main(arguments):
    paths = []
    for argument in arguments:
        if os.path.isdir(argument):
            paths += sorted(os.path.join(argument, n) for n in os.listdir(argument) if n.endswith(".csv"))
        else:
            paths.append(argument)
    lines = []
    for path in paths:
        lines += summarise(path)
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("latin-1"))


if __name__ == "__main__":
    main(sys.argv[1:])
