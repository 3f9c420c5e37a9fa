#!/usr/bin/env python3
"""Copies the content folder for the browser build's package with every JSON file written without
its indentation (a tenth of the package's gzip size); a file that does not parse goes in as it is,
so the game reports it as it would natively.

    web/tools/pack-content.py SOURCE_DIR TARGET_DIR
"""
import json
import os
import shutil
import sys


def main(source, target):
    if os.path.isdir(target):
        shutil.rmtree(target)
    for root, _, files in os.walk(source):
        out_dir = os.path.join(target, os.path.relpath(root, source))
        os.makedirs(out_dir, exist_ok=True)
        for name in files:
            src, dst = os.path.join(root, name), os.path.join(out_dir, name)
            if name.endswith(".json"):
                try:
                    with open(src, encoding="utf-8") as f:
                        value = json.load(f)
                except ValueError:
                    shutil.copyfile(src, dst)
                    continue
                with open(dst, "w", encoding="utf-8") as f:
                    json.dump(value, f, ensure_ascii=False, separators=(",", ":"))
            else:
                shutil.copyfile(src, dst)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.strip())
        sys.exit(2)
    main(sys.argv[1], sys.argv[2])
