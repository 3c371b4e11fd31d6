"""The main form as its own description lays it out (ui/Unit1.dfm): the end-to-end tests
click and look where the form puts its controls, not at positions copied from it."""
import os
import re

DFM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "Unit1.dfm")


class Control:
    """One object of the description: its name, class and properties."""

    def __init__(self, name, kind):
        self.name, self.kind, self.properties = name, kind, {}

    def __getitem__(self, key):
        return self.properties[key]

    @property
    def corner(self):
        """Left and top, in the form's client area."""
        return (self["Left"], self["Top"])

    @property
    def centre(self):
        return (self["Left"] + self["Width"] // 2, self["Top"] + self["Height"] // 2)


def _value(text, where):
    if re.fullmatch(r"-?\d+", text):
        return int(text)
    if text.startswith("'"):
        # A quoted string: '' inside it is one quote.
        match = re.fullmatch(r"'((?:[^']|'')*)'", text)
        if not match:
            raise ValueError("%s: a string that does not end: %s" % (where, text))
        return match.group(1).replace("''", "'")
    return text  # an identifier, a set such as [], a name such as clBtnFace


def read(path=DFM):
    """The form and its controls by name (the form itself under its own name). A line the
    reader does not know is an error, never skipped."""
    controls, open_objects = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            where = "%s:%d" % (path, number)
            line = line.strip()
            if not line:
                continue
            header = re.fullmatch(r"object (\w+): (\w+)", line)
            if header:
                control = Control(*header.groups())
                controls[control.name] = control
                open_objects.append(control)
            elif line == "end" and open_objects:
                open_objects.pop()
            else:
                match = re.fullmatch(r"([\w.]+) = (.+)", line)
                if not match or not open_objects:
                    raise ValueError("%s: not understood: %s" % (where, line))
                open_objects[-1].properties[match.group(1)] = _value(match.group(2), where)
    if open_objects:
        raise ValueError("%s: %s has no end" % (path, open_objects[-1].name))
    return controls


CONTROLS = read()
FORM = CONTROLS["Form1"]
