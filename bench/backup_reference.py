#!/usr/bin/env python3
# The reference of backup_bench: what the same data costs with Python's json module and
# the zip and unzip commands. Prints one JSON line of seconds.
#
#   backup_reference.py write <json text file> <work folder>
#   backup_reference.py read <archive> <work folder>
import json
import os
import subprocess
import sys
import time


def main():
    mode, source, work = sys.argv[1:4]
    if mode == "write":
        with open(source, encoding="utf-8") as f:
            data = json.load(f)
        t0 = time.perf_counter()
        text = json.dumps(data, ensure_ascii=False, separators=(",", ":"))
        dumps = time.perf_counter() - t0
        del data
        plain = os.path.join(work, "reference.json")
        with open(plain, "w", encoding="utf-8") as f:
            f.write(text)
        del text
        archive = os.path.join(work, "reference.zip")
        if os.path.exists(archive):
            os.remove(archive)
        t0 = time.perf_counter()
        subprocess.run(["zip", "-q", "-j", archive, plain], check=True)
        packed = time.perf_counter() - t0
        os.remove(plain)
        print(json.dumps({"json": dumps, "zip": packed}))
    else:
        plain = os.path.join(work, "reference-unzipped.json")
        t0 = time.perf_counter()
        with open(plain, "wb") as out:
            subprocess.run(["unzip", "-p", source, "data-file.qsv"], stdout=out, check=True)
        unpacked = time.perf_counter() - t0
        t0 = time.perf_counter()
        with open(plain, encoding="utf-8") as f:
            data = json.load(f)
        loads = time.perf_counter() - t0
        del data
        os.remove(plain)
        print(json.dumps({"zip": unpacked, "json": loads}))


if __name__ == "__main__":
    main()
