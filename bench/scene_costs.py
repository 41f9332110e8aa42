#!/usr/bin/env python3
"""The per-scene table of bench/run: the timed CSV of bench/scenes, and, when
a callgrind run of it left its dumps (one a scene, named after it), the
instructions a frame of the logic split into the engine's and the scene's own.

  scene_costs.py WORK_DIR

WORK_DIR holds scenes.csv (the timed run), and optionally cg.csv (the
callgrind run's own CSV, for its frame counts) and cg.out* (its dumps).

The scene's own code is every function of the app (neither the engine's nor
a library's), counted with all it calls, the engine's functions included,
from each place the engine (or a library, such as std::function) calls into
it: its updates, timers, action call-backs, touch handlers, creation
handlers. The engine's share is the rest of the frame's logic: the
scheduler, actions, audio, events and the director, with the libraries they
call.
"""
import csv
import glob
import os
import re
import sys

LIBRARY_PREFIXES = ("std::", "__gnu_cxx::", "__cxxabiv1::", "pugi::", "operator new", "operator delete",
                    "operator<", "operator=", "_GLOBAL__", "__", "(anonymous namespace)::", "0x", "(below main)")


def qualified(name):
    """The function's qualified name without the return type a template's
    demangled name starts with ("void std::__invoke_impl<...>(...)")."""
    depth, start, i = 0, 0, 0
    while i < len(name):
        c = name[i]
        if name.startswith("decltype(", i) and depth == 0:
            i += len("decltype")
            depth += 1
        elif c in "<[":
            depth += 1
        elif c in ">]":
            depth -= 1
        elif c == "(":
            if depth == 0:
                break
            depth += 1
        elif c == ")":
            depth -= 1
        elif c == " " and depth == 0 and not name.startswith("operator", start):
            start = i + 1
        i += 1
    return name[start:]


def functor_of(name):
    """The callable type of a std::function invoker, or None."""
    head = "std::_Function_handler<"
    if not name.startswith(head):
        return None
    depth, i = 0, len(head)
    for j in range(len(head), len(name)):  # the second template argument
        c = name[j]
        if c in "<(":
            depth += 1
        elif c in ">)":
            if depth == 0:
                return name[i:j].strip()
            depth -= 1
        elif c == "," and depth == 0:
            i = j + 1
    return None


def kind(name, obj, exe):
    """'engine', 'app' or 'lib' for a function by its name and object file."""
    if obj and os.path.basename(obj) != exe:
        return "lib"
    name = qualified(name)
    # An optimised invoker holds the call-back it calls.
    functor = functor_of(name)
    if functor is not None:
        name = qualified(functor)
    if name.startswith("engine::"):
        return "engine"
    if name.startswith(LIBRARY_PREFIXES) or name == "main" or name.startswith("main("):
        return "lib"
    return "app"


def parse_dump(path, exe):
    """(scene, total instructions, instructions of the scene's own code) of one dump."""
    names, objs, fn_obj = {}, {}, {}
    scene, total = None, None
    cur_ob = cur_fn = callee = callee_ob = None
    pending_call = False
    arcs = []  # (caller, callee, inclusive cost)

    def define(table, text):
        m = re.match(r"\((\d+)\)(?: (.*))?$", text)
        if not m:
            return text
        if m.group(2) is not None:
            table[m.group(1)] = m.group(2)
        return table.get(m.group(1), m.group(1))

    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        if pending_call:
            pending_call = False
            parts = line.split()
            cost = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
            if callee_ob is not None:
                fn_obj.setdefault(callee, callee_ob)
            arcs.append((cur_fn, callee, cost))
            callee_ob = None
            continue
        if line.startswith("desc: Trigger: Client Request: "):
            scene = line.split(": ", 3)[3].strip()
        elif line.startswith(("totals: ", "summary: ")):
            total = int(line.split()[1])
        elif line.startswith("ob="):
            cur_ob = define(objs, line[3:])
        elif line.startswith("cob="):
            callee_ob = define(objs, line[4:])
        elif line.startswith("fn="):
            cur_fn = define(names, line[3:])
            fn_obj.setdefault(cur_fn, cur_ob)
        elif line.startswith("cfn="):
            callee = define(names, line[4:])
        elif line.startswith("calls="):
            pending_call = True

    kinds = {}
    for a, b, _ in arcs:
        for f in (a, b):
            if f not in kinds:
                kinds[f] = kind(f, fn_obj.get(f), exe)
    # Code reached only from the scene's own (a library's or the engine's
    # helpers it alone calls) is part of it: a call from there back into the
    # app is not counted a second time.
    callers = {}
    for a, b, _ in arcs:
        if a != b:
            callers.setdefault(b, set()).add(a)
    inside = {f for f, k in kinds.items() if k == "app"}
    changed = True
    while changed:
        changed = False
        for f, cs in callers.items():
            if f not in inside and cs and cs <= inside:
                inside.add(f)
                changed = True
    own = sum(cost for a, b, cost in arcs if kinds[b] == "app" and a not in inside)
    return scene, total, own


def main():
    work = sys.argv[1]
    rows = list(csv.DictReader(open(os.path.join(work, "scenes.csv"))))
    instr, own, frames = {}, {}, {}
    for path in glob.glob(os.path.join(work, "cg.out*")):
        scene, total, scene_own = parse_dump(path, "scenes")
        if scene and total is not None:
            instr[scene] = instr.get(scene, 0) + total
            own[scene] = own.get(scene, 0) + scene_own
    cg_csv = os.path.join(work, "cg.csv")
    if os.path.exists(cg_csv):
        for r in csv.DictReader(open(cg_csv)):
            frames[r["scene"]] = int(r["frames"])
    cols = list(rows[0].keys()) if rows else []
    extra = ["logic_instructions_per_frame", "engine_instructions_per_frame", "scene_instructions_per_frame"]
    print(",".join(cols + (extra if instr else [])))
    for r in rows:
        out = [r[c] for c in cols]
        if instr:
            n = frames.get(r["scene"], 0)
            if n and r["scene"] in instr:
                t, o = instr[r["scene"]], own[r["scene"]]
                out += ["%.0f" % (t / n), "%.0f" % ((t - o) / n), "%.0f" % (o / n)]
            else:
                out += ["", "", ""]
        print(",".join(out))


if __name__ == "__main__":
    main()
