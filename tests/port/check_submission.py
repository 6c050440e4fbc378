#!/usr/bin/env python3
"""Checks a port folder as the port manager's repository checks a pull
request (its tools/build_release.py --do-check, with the port.json loader
of tools/libs/util.py), plus what this port's own metadata promises:

    check_submission.py PORT_DIR MIN_GLIBC ZIP

PORT_DIR is the folder as it would go under ports/ (dist/ports/quovix),
MIN_GLIBC the floor measured from its ELF files, ZIP the install zip, which
must hold what the manager's release script would pack from PORT_DIR.
Prints one line per error or warning and exits 1 on any.
"""
import json
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

# The manager's names for the files a port's folder holds.
README, SCREENSHOT, COVER, GAMEINFO, PORT_JSON, SCRIPT, DIRECTORY, GITIGNORE, UNKNOWN = range(9)
REQUIRED = {README: "README.md", SCREENSHOT: "screenshot.{png|jpg}", GAMEINFO: "gameinfo.xml",
            PORT_JSON: "port.json", SCRIPT: "Port Script", DIRECTORY: "Port Directory"}
FILE_PATTERNS = ((r"^\.gitignore$", GITIGNORE), (r"^readme\.md$", README),
                 (r"^screenshot\.(png|jpg)$", SCREENSHOT), (r"^cover\.(?:[a-z0-9]+\.)?(png|jpg)$", COVER),
                 (r"^port\.json$", PORT_JSON), (r"^gameinfo\.xml$", GAMEINFO))
GENRES = {"action", "adventure", "arcade", "casino/card", "fps", "platformer", "puzzle", "racing",
          "rhythm", "rpg", "simulation", "sports", "strategy", "visual novel", "other"}
NEWEST_PORT_JSON = 4
LARGEST_FILE = 90 * 1024 * 1024
# What the release script moves into the port's directory in the zip.
INTO_PORT_DIRECTORY = {SCREENSHOT, COVER, README, PORT_JSON, GAMEINFO}

problems = []


def error(message):
    problems.append("error: " + message)


def warning(message):
    problems.append("warning: " + message)


def name_cleaner(text):
    text = re.sub(r"[^a-zA-Z0-9 _\-\.]+", "", text.strip().lower())
    return re.sub(r"[ \.]+", ".", text)


def file_type(path):
    if os.path.isdir(path):
        return DIRECTORY
    name = os.path.basename(path)
    for pattern, kind in FILE_PATTERNS:
        if re.match(pattern, name, re.I):
            return kind
    return SCRIPT if name.lower().endswith(".sh") else UNKNOWN


def check_items(port, key):
    items = port.get(key)
    if items is None:
        return
    if not isinstance(items, list):
        error("port.json %s is not a list" % key)
        return
    for item in items:
        if item == "" or item.startswith("/") or item.startswith("../") or "/../" in item:
            warning("port.json %s holds a bad name %r" % (key, item))


def check_port_json(path, port_dir_name, floor):
    try:
        with open(path) as f:
            port = json.load(f)
    except (OSError, ValueError) as e:
        error("port.json does not load: %s" % e)
        return None
    if not isinstance(port, dict):
        error("port.json is not an object")
        return None
    version = port.get("version")
    if not isinstance(version, int) or version > NEWEST_PORT_JSON:
        error("port.json version %r: the manager lists versions up to %d" % (version, NEWEST_PORT_JSON))
    name = port.get("name", "")
    if not isinstance(name, str) or not name_cleaner(name).endswith(".zip"):
        warning("bad 'name' in port.json: %r" % name)
    elif name != name_cleaner(port_dir_name) + ".zip":
        error("bad port name %r, the manager's is %r" % (name, name_cleaner(port_dir_name) + ".zip"))
    check_items(port, "items")
    check_items(port, "items_opt")
    attr = port.get("attr")
    if not isinstance(attr, dict):
        error("port.json has no attr")
        return port
    for genre in attr.get("genres") or []:
        if not isinstance(genre, str) or genre.casefold() not in GENRES:
            warning("port.json genres holds a bad genre %r" % genre)
    # The fields this port fills, as the manager's port.json generator
    # writes them.
    for key in ("title", "desc", "inst", "genres", "porter", "arch"):
        if not attr.get(key):
            error("port.json attr.%s is empty" % key)
    if not isinstance(attr.get("porter"), list):
        error("port.json attr.porter is not a list")
    if not isinstance(attr.get("runtime"), list):
        error("port.json attr.runtime is %r, not a list" % attr.get("runtime"))
    if not isinstance(attr.get("availability"), str) or not attr["availability"]:
        error("port.json attr.availability is %r" % attr.get("availability"))
    if attr.get("rtr") is not True:
        error("port.json says the port is not ready to run")
    if sorted(attr.get("arch") or []) != ["aarch64", "armhf"]:
        error("port.json attr.arch is %r" % attr.get("arch"))
    if attr.get("min_glibc") != floor:
        error("port.json min_glibc is %r, measured %r" % (attr.get("min_glibc"), floor))
    return port


def check_gameinfo(path, scripts, port_directory):
    try:
        games = ET.parse(path).getroot().findall("game")
    except (OSError, ET.ParseError) as e:
        error("gameinfo.xml does not parse: %s" % e)
        return
    if len(games) != 1:
        error("gameinfo.xml holds %d games" % len(games))
        return
    game = games[0]
    if game.findtext("path") not in ["./" + s for s in scripts]:
        error("gameinfo.xml path %r is not the port's script" % game.findtext("path"))
    for key in ("name", "desc", "developer", "genre"):
        if not (game.findtext(key) or "").strip():
            error("gameinfo.xml has no %s" % key)
    image = game.findtext("image") or ""
    if image not in ("./%sscreenshot.png" % port_directory, "./%scover.png" % port_directory):
        error("gameinfo.xml image %r is not where the manager installs the screenshot" % image)


def check_screenshot(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        error("the screenshot is not a PNG")
        return
    width, height = struct.unpack(">II", head[16:24])
    if (width, height) != (640, 480):
        error("the screenshot is %dx%d, not 640x480" % (width, height))


def check_readme(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    headings = re.findall(r"^## (.+)$", text, re.M)
    for heading in ("Notes", "Controls", "Compile"):
        if heading not in headings:
            error("README.md has no '## %s' section" % heading)
    if not re.search(r"\bthanks?\b", text, re.I):
        error("README.md thanks nobody")
    leftover = re.findall(r"@[A-Z_0-9]+@", text)
    if leftover:
        error("README.md still holds %s" % ", ".join(leftover))


def release_zip_entries(port_dir, port_directory, port_name):
    """What the release script packs: every file under PORT_DIR, the
    metadata beside the script moved into the port's directory (the README
    as NAME.md), unknown top-level files left out."""
    entries = {}
    for folder, dirs, files in os.walk(port_dir):
        dirs[:] = [d for d in dirs if d not in (".git",)]
        for f in files:
            if f in (".DS_Store", ".gitignore") or f.startswith("._"):
                continue
            path = os.path.join(folder, f)
            rel = os.path.relpath(path, port_dir)
            if "/" not in rel:
                kind = file_type(path)
                if kind == UNKNOWN:
                    continue
                if kind == README:
                    rel = port_directory + port_name + ".md"
                elif kind in INTO_PORT_DIRECTORY:
                    rel = port_directory + f
            elif rel.lower().endswith(".sh"):
                warning("script %s in the port's directories" % rel)
            entries[rel] = path
    return entries


def check_zip(zip_path, entries):
    try:
        zf = zipfile.ZipFile(zip_path)
    except (OSError, zipfile.BadZipFile) as e:
        error("%s does not open: %s" % (zip_path, e))
        return
    with zf:
        names = set(zf.namelist())
        for missing in sorted(set(entries) - names):
            error("the zip lacks %s" % missing)
        for extra in sorted(names - set(entries)):
            error("the zip holds %s, which the folder does not" % extra)
        for name in sorted(names & set(entries)):
            with open(entries[name], "rb") as f:
                if zf.read(name) != f.read():
                    error("the zip's %s differs from the folder's" % name)


def main():
    port_dir, floor, zip_path = sys.argv[1:4]
    port_dir = port_dir.rstrip("/")
    dir_name = os.path.basename(port_dir)
    if dir_name != name_cleaner(dir_name):
        error("bad port directory name %r, the manager's is %r" % (dir_name, name_cleaner(dir_name)))
    found = set()
    scripts, dirs = [], []
    for entry in sorted(os.listdir(port_dir)):
        if entry in (".", "..", ".git", ".DS_Store"):
            continue
        path = os.path.join(port_dir, entry)
        kind = file_type(path)
        found.add(kind)
        if kind == UNKNOWN:
            warning("unknown file: %s" % entry)
        elif kind == SCRIPT:
            scripts.append(entry)
            if os.stat(path).st_mode & 0o111:
                warning("%s is executable; the manager's repository keeps scripts at 644" % entry)
        elif kind == DIRECTORY:
            dirs.append(entry + "/")
            if name_cleaner(entry) != entry:
                error("bad port directory %r" % entry)
    for kind, what in REQUIRED.items():
        if kind not in found:
            error("missing %s" % what)
    if dir_name + "/" not in dirs:
        error("no port directory named %s" % dir_name)
    for folder, _, files in os.walk(port_dir):
        for f in files:
            if os.path.getsize(os.path.join(folder, f)) > LARGEST_FILE:
                error("%s is larger than 90 MB and must be split" % os.path.join(folder, f))
    port_directory = dir_name + "/"
    if PORT_JSON in found:
        port = check_port_json(os.path.join(port_dir, "port.json"), dir_name, floor)
        if port is not None and isinstance(port.get("items"), list):
            wanted = sorted(scripts + dirs)
            if sorted(port["items"]) != wanted:
                error("port.json items %r, the folder holds %r" % (port["items"], wanted))
    if GAMEINFO in found:
        check_gameinfo(os.path.join(port_dir, "gameinfo.xml"), scripts, port_directory)
    if os.path.isfile(os.path.join(port_dir, "screenshot.png")):
        check_screenshot(os.path.join(port_dir, "screenshot.png"))
    elif SCREENSHOT in found:
        error("the screenshot is not screenshot.png")
    if README in found:
        check_readme(os.path.join(port_dir, "README.md"))
    check_zip(zip_path, release_zip_entries(port_dir, port_directory, dir_name))
    for p in problems:
        print("  " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
