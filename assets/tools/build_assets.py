#!/usr/bin/python3
"""Builds the resource tree from the sources in assets/.

  build_assets.py --out DIR [--src ASSETS_DIR] [--jobs N] [--only GLOB ...]

Each output has a key: a hash of its recipe, the content of every source file
it reads and the versions of the tools that make it. The keys of the last
build live in DIR/.manifest.json; an output whose key is unchanged is not made
again. A failing tool stops the build with the output and its source named.
"""
import argparse
import collections
import concurrent.futures as cf
import fnmatch
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

# Debian's python3-* modules are seen only by Debian's own interpreter; another
# python3 earlier on PATH (a pyenv or venv one) lacks them.
try:
    import PIL  # noqa: F401
    import fontTools  # noqa: F401
except ImportError as e:
    sys.exit("assets: %s cannot import %s: run the asset tools with Debian's /usr/bin/python3 "
             "(scripts/install-deps installs its python3-* packages)" % (sys.executable, e.name))

import lmart  # noqa: E402
import lmsound  # noqa: E402
import lmdata  # noqa: E402
import lmcheck  # noqa: E402
import lmsong  # noqa: E402
import lmtrace  # noqa: E402

MANIFEST = ".manifest.json"
STAGES = [("fonts", lmdata), ("data", lmdata), ("pictures", lmart), ("voices", lmsound), ("effects", lmsound), ("song", lmsong), ("tracing", lmtrace)]


class BuildError(Exception):
    pass


def tool_versions():
    """One line per external tool; part of every key so an upgrade rebuilds."""
    cmds = [["rsvg-convert", "--version"], ["espeak-ng", "--version"], ["sox", "--version"],
            ["lame", "--version"], ["pngquant", "--version"]]
    out = []
    for cmd in cmds:
        try:
            r = subprocess.run(cmd, capture_output=True, text=True, timeout=20)
            out.append((r.stdout or r.stderr).splitlines()[0] if (r.stdout or r.stderr) else cmd[0])
        except (OSError, subprocess.SubprocessError):
            out.append(cmd[0] + " missing")
    return out


def file_digest(path, cache={}):
    if path not in cache:
        h = hashlib.sha256()
        with open(path, "rb") as f:
            h.update(f.read())
        cache[path] = h.hexdigest()
    return cache[path]


def job_key(job, versions):
    h = hashlib.sha256()
    h.update(json.dumps([job["kind"], job["out"], job.get("spec")], sort_keys=True).encode())
    h.update(file_digest(job["module"]).encode())
    h.update(file_digest(os.path.join(HERE, "common.py")).encode())
    for src in sorted(set(job.get("sources", []))):
        h.update(src.encode())
        h.update(file_digest(src).encode() if os.path.exists(src) else b"absent")
    h.update("\n".join(versions).encode())
    return h.hexdigest()


def run_job(job, out_dir):
    """Runs in a worker process. Returns (out, error text or None)."""
    target = os.path.join(out_dir, job["out"])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    tmp = target + ".part"
    module = {"lmart": lmart, "lmsound": lmsound, "lmdata": lmdata, "lmsong": lmsong, "lmtrace": lmtrace}[job["module_name"]]
    try:
        module.build(job, tmp)
        os.replace(tmp, target)
        return job["out"], None
    except Exception as e:  # every failure is reported with its source
        if os.path.exists(tmp):
            os.remove(tmp)
        return job["out"], str(e).strip() or e.__class__.__name__


def load_manifest(out_dir):
    try:
        with open(os.path.join(out_dir, MANIFEST)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def save_manifest(out_dir, manifest):
    tmp = os.path.join(out_dir, MANIFEST + ".part")
    with open(tmp, "w") as f:
        json.dump(manifest, f, indent=0, sort_keys=True)
    os.replace(tmp, os.path.join(out_dir, MANIFEST))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True)
    ap.add_argument("--src", default=os.path.dirname(HERE))
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--only", nargs="*", default=None, help="build only outputs matching these globs")
    ap.add_argument("--no-check", action="store_true", help="skip the final tree check")
    args = ap.parse_args(argv)

    src = os.path.abspath(args.src)
    out_dir = os.path.abspath(args.out)
    os.makedirs(out_dir, exist_ok=True)
    versions = tool_versions()
    manifest = load_manifest(out_dir)
    started = time.time()
    all_outs = set()
    failed = []

    with cf.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for stage, module in STAGES:
            t0 = time.time()
            try:
                jobs = module.jobs(stage, src)
            except Exception as e:
                print("assets: %s: cannot read the sources: %s" % (stage, e), file=sys.stderr)
                return 1
            for j in jobs:
                j["module"] = module.__file__
                j["module_name"] = module.__name__
            made = collections.Counter(j["out"] for j in jobs)
            twice = sorted(o for o, n in made.items() if n > 1 or o in all_outs)
            if twice:
                # Two jobs writing one file would race and the manifest would keep only one key.
                print("assets: %s: made by more than one job: %s" % (stage, ", ".join(twice)), file=sys.stderr)
                return 1
            all_outs.update(j["out"] for j in jobs)
            if args.only is not None:
                jobs = [j for j in jobs if any(fnmatch.fnmatch(j["out"], g) for g in args.only)]
            todo = []
            # A module's own libraries (Pillow for the pictures) are part of its outputs' keys.
            module_versions = versions + (module.library_versions() if hasattr(module, "library_versions") else [])
            for j in jobs:
                j["key"] = job_key(j, module_versions)
                if manifest.get(j["out"]) != j["key"] or not os.path.exists(os.path.join(out_dir, j["out"])):
                    todo.append(j)
            by_out = {j["out"]: j for j in todo}
            errors = []
            futures = [pool.submit(run_job, j, out_dir) for j in todo]
            for fut in cf.as_completed(futures):
                out, err = fut.result()
                if err is None:
                    manifest[out] = by_out[out]["key"]
                else:
                    manifest.pop(out, None)
                    errors.append((out, err))
            save_manifest(out_dir, manifest)
            print("[assets] %-8s %3d built, %3d up to date, %d failed (%.1f s)"
                  % (stage, len(todo) - len(errors), len(jobs) - len(todo), len(errors), time.time() - t0),
                  flush=True)
            for out, err in sorted(errors):
                src_file = by_out[out].get("sources", ["?"])[0]
                print("assets: FAILED %s (source %s):\n  %s" % (out, os.path.relpath(src_file, os.getcwd())
                      if os.path.isabs(src_file) else src_file, err.replace("\n", "\n  ")), file=sys.stderr)
            failed += errors
            if errors:
                return 1

    if args.only is None:
        # Outputs whose recipe is gone are removed, so the tree holds what the sources say.
        for out in sorted(set(manifest) - all_outs):
            path = os.path.join(out_dir, out)
            if os.path.exists(path):
                os.remove(path)
            del manifest[out]
        save_manifest(out_dir, manifest)

    if not args.no_check and args.only is None:
        t0 = time.time()
        problems = lmcheck.check_tree(out_dir, src)
        print("[assets] check    %d problems (%.1f s)" % (len(problems), time.time() - t0), flush=True)
        for p in problems:
            print("assets: CHECK " + p, file=sys.stderr)
        if problems:
            return 1
    print("[assets] done in %.1f s -> %s" % (time.time() - started, out_dir), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
