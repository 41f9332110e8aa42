"""A parent at the parental gate, over a scene dump: reads the instruction
in words and answers it, as the script commands that do it."""

NUMBERS = {"satu": 1, "dua": 2, "tiga": 3, "empat": 4, "lima": 5}


def find(node, name):
    if node.get("name") == name:
        return node
    for c in node.get("children", []):
        found = find(c, name)
        if found:
            return found
    return None


def read(dump):
    """(digit, count) of the instruction shown, or None when there is none to read."""
    label = find(dump, "instruction")
    words = (label or {}).get("text", "").split()
    if len(words) != 6 or words[:2] != ["Tekan", "angka"] or words[3] != "sebanyak" or words[5] != "kali":
        return None
    d, c = NUMBERS.get(words[2]), NUMBERS.get(words[4])
    return (d, c) if d and c else None


def answer(dump):
    """The script lines that pass the gate shown in `dump` (the digits move after each tap, so each
    tap finds its digit by name), then the quiet moment and the gate's way out."""
    digit, count = read(dump)
    return ["tap-name angka%d" % digit, "wait 0.3"] * count + ["wait 3"]
