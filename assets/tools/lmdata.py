"""Fonts and data files: copied from their sources and checked on the way."""
import os
import plistlib
import shutil

import common
import lmcheck


def jobs(stage, src):
    out = []
    if stage == "fonts":
        table = os.path.join(src, "fonts", "fonts.tsv")
        for row in common.read_table(table):
            out.append({"kind": "font", "out": row["out"], "sources": [row["file"], table],
                        "spec": {"package": row["package"]}})
            lic = os.path.join(src, "fonts", row["licence"])
            out.append({"kind": "copy", "out": "fonts/" + row["licence"], "sources": [lic], "spec": {}})
    elif stage == "data":
        table = os.path.join(src, "data", "files.tsv")
        for row in common.read_table(table):
            out.append({"kind": "plist", "out": row["out"], "sources": [os.path.join(src, "data", row["source"])],
                        "spec": {}})
    return out


def build(job, tmp):
    source = job["sources"][0]
    what = "%s from %s" % (job["out"], source)
    if not os.path.exists(source):
        hint = " (Debian package %s; run scripts/install-deps)" % job["spec"]["package"] if job["kind"] == "font" else ""
        raise common.ToolError("%s: source is missing%s" % (what, hint))
    if job["kind"] == "font":
        try:
            lmcheck.check_font(source, job["out"])
        except ValueError as e:
            raise common.ToolError("%s: %s" % (what, e))
    elif job["kind"] == "plist":
        try:
            with open(source, "rb") as f:
                doc = plistlib.load(f)
            if job["out"] == "data.plist":
                lmcheck.check_questions(doc)
        except Exception as e:
            raise common.ToolError("%s: %s" % (what, e))
    shutil.copyfile(source, tmp)
