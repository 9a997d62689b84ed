#!/usr/bin/python3
"""The port's zip against PortMaster's conventions: the names at its top,
port.json's fields, the launcher's name and the template lines it must not
have, no links and no paths that leave the folder, no scripts inside the
game's folder. Prints the file list and every fault; the last line is
"zip_check: ok" or "zip_check: N faults"; exits 1 on any fault."""
import json
import re
import stat
import sys
import zipfile

OLD_LINES = [
    (r"chmod\s+666\s+/dev/uinput", "chmod 666 /dev/uinput (pm_finish and the firmware do this)"),
    (r"printf\s+[\"']\\033c", 'printf "\\033c" (pm_finish does this)'),
    (r"(killall|pkill)\b.*gptokeyb", "gptokeyb killed by hand (pm_finish does this)"),
    (r"(^|[\s;&|])sudo\s", "sudo (the firmware's $ESUDO is the way)"),
]


def check(path):
    faults = []
    fault = faults.append
    name_of_zip = path.rsplit("/", 1)[-1]
    try:
        z = zipfile.ZipFile(path)
    except (OSError, zipfile.BadZipFile) as e:
        return [f"not a zip: {e}"], []
    infos = z.infolist()
    names = [i.filename for i in infos]
    if len(set(names)) != len(names):
        fault("the same name twice in the zip")
    for i in infos:
        n = i.filename
        if n.startswith("/") or "\\" in n or ".." in n.split("/"):
            fault(f"{n}: a path that leaves the folder it is unpacked in")
        mode = i.external_attr >> 16
        if i.create_system == 3 and stat.S_ISLNK(mode):
            fault(f"{n}: a symbolic link (the card is often exFAT)")
    top = sorted({n.split("/", 1)[0] + ("/" if "/" in n else "") for n in names})
    folders = [t for t in top if t.endswith("/")]
    scripts = [t for t in top if t.endswith(".sh")]
    if len(folders) != 1:
        fault(f"one game folder expected at the top, found {folders}")
        return faults, infos
    folder = folders[0]
    port = folder[:-1]
    if not re.fullmatch(r"[a-z0-9._]+", port):
        fault(f"{folder}: a port's name is lower-case letters, digits, '.' and '_'")
    if name_of_zip != f"{port}.zip":
        fault(f"the zip is {name_of_zip}, its folder {folder}: expected {port}.zip")
    if len(scripts) != 1 or not re.fullmatch(r"[A-Z][A-Za-z0-9 ._-]*\.sh", scripts[0]):
        fault(f"one launcher, a name with capitals ending in .sh, expected at the top: {scripts}")
    allowed = {"port.json", "README.md", "screenshot.png", "screenshot.jpg", "cover.png", "gameinfo.xml"}
    for t in top:
        if t not in allowed and t != folder and t not in scripts:
            fault(f"{t}: not a name a port has at its top")
    for need in ("port.json", "README.md"):
        if need not in top:
            fault(f"no {need}")
    shots = [t for t in top if t.startswith("screenshot.")]
    if not shots:
        fault("no screenshot.png or screenshot.jpg")
    for s in shots:
        head = z.read(s)[:8]
        if not (head.startswith(b"\x89PNG\r\n\x1a\n") if s.endswith(".png") else head.startswith(b"\xff\xd8")):
            fault(f"{s}: not the picture its name says")

    if "port.json" in top:
        try:
            pj = json.loads(z.read("port.json").decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as e:
            fault(f"port.json: {e}")
            pj = None
        if not isinstance(pj, dict):
            fault("port.json: not an object")
        else:
            want = {"version": 2, "name": f"{port}.zip", "items": [scripts[0] if scripts else "?", folder],
                    "items_opt": None}
            for k, v in want.items():
                if pj.get(k, "(missing)") != v:
                    fault(f"port.json: {k} is {pj.get(k, '(missing)')!r}, expected {v!r}")
            attr = pj.get("attr")
            if not isinstance(attr, dict):
                fault("port.json: no attr object")
                attr = {}
            for k in ("title", "desc", "inst"):
                if not isinstance(attr.get(k), str) or not attr.get(k).strip():
                    fault(f"port.json: attr.{k} is not a text")
            porter = attr.get("porter")
            if not (isinstance(porter, str) and porter.strip()) and not (
                    isinstance(porter, list) and porter and all(isinstance(p, str) and p for p in porter)):
                fault("port.json: attr.porter names nobody")
            genres = attr.get("genres")
            if not isinstance(genres, list) or not genres or not all(isinstance(g, str) for g in genres):
                fault(f"port.json: attr.genres is {genres!r}, expected a list of texts")
            for k, v in (("image", {}), ("rtr", True), ("runtime", None), ("reqs", [])):
                if k not in attr or attr[k] != v or type(attr[k]) is not type(v):
                    fault(f"port.json: attr.{k} is {attr.get(k, '(missing)')!r}, expected {v!r}")
            if sorted(attr.get("arch") or []) != ["aarch64", "armhf"]:
                fault(f"port.json: attr.arch is {attr.get('arch')!r}, expected aarch64 and armhf")

    inside = [i for i in infos if i.filename.startswith(folder) and not i.is_dir()]
    for a in ("aarch64", "armhf"):
        if not any(i.filename == f"{folder}libs.{a}/libSDL-1.2.so.0" for i in inside):
            fault(f"no {folder}libs.{a}/libSDL-1.2.so.0")
    if not any(i.filename == f"{folder}{port}.gptk" for i in inside):
        fault(f"no {folder}{port}.gptk")
    if not any(re.search(r"licen[cs]e|copying|copyright", i.filename, re.I) for i in inside):
        fault(f"no licence of what is bundled in {folder}")
    for i in inside:
        with z.open(i) as f:
            head = f.read(2)
        if i.filename.endswith(".sh") or head == b"#!":
            fault(f"{i.filename}: a script inside the game's folder")
    for s in scripts:
        text = z.read(s).decode("utf-8", "replace")
        if not text.startswith("#!/bin/bash"):
            fault(f"{s}: does not start with #!/bin/bash")
        for n, line in enumerate(text.splitlines(), 1):
            code = line.split("#", 1)[0] if not line.lstrip().startswith("#!") else ""
            for pat, why in OLD_LINES:
                if re.search(pat, code):
                    fault(f"{s} line {n}: {why}")
    return faults, infos


def main():
    if len(sys.argv) != 2:
        print("usage: zip_check.py ZIP", file=sys.stderr)
        return 2
    faults, infos = check(sys.argv[1])
    for i in infos:
        print(f"  {i.file_size:>9} {i.filename}")
    if infos:
        print(f"  {len(infos)} entries, {sum(i.file_size for i in infos)} bytes unpacked")
    for f in faults:
        print(f"zip_check: {f}")
    print("zip_check: ok" if not faults else f"zip_check: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
