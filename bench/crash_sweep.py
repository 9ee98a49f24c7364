#!/usr/bin/env python3
"""Kills `tavorin serve` at random moments while it takes writes, and checks
after every restart that the file is sound and every acknowledged write is
there. Between the writes the application info is asked for and another
process reads the database, as a backup tool or a database browser would.

    bench/crash_sweep.py [build/tavorin] [kills (60)]

Prints one line per kill and a summary; exits 1 on the first lost write.
"""
import json
import os
import random
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

binary = sys.argv[1] if len(sys.argv) > 1 else "build/tavorin"
kills = int(sys.argv[2]) if len(sys.argv) > 2 else 60
work = tempfile.mkdtemp(prefix="tavorin-sweep-")
data = os.path.join(work, "data")
token_file = os.path.join(work, "token")
db = os.path.join(data, "data.db")


def start():
    p = subprocess.Popen([binary, "serve", "--data-dir", data, "--port", "0", "--token-file", token_file,
                          "--test-hooks"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = p.stdout.readline()
    m = re.search(r"127\.0\.0\.1:(\d+)/", line)
    if not m:
        raise SystemExit("no listening line: " + line)
    with open(token_file) as f:
        token = f.read().strip()
    return p, int(m.group(1)), token


def post(port, token, route, body):
    req = urllib.request.Request(f"http://127.0.0.1:{port}{route}", data=json.dumps(body).encode(),
                                 headers={"X-Tavorin-Token": token, "Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=20) as r:
        return json.loads(r.read() or b"null")


def other_reader():
    subprocess.run(["sqlite3", db, "SELECT COUNT(*) FROM contacts;"], stdout=subprocess.DEVNULL, check=True)


acknowledged = []
company = None
rng = random.Random(int(os.environ.get("SWEEP_SEED", "1")))
for k in range(kills):
    p, port, token = start()
    post(port, token, "/test/session", {"role": "admin"})
    if company is None:
        company = post(port, token, "/ipc/create_company", {"input": {
            "cui": "RO12345674", "legalName": "Firma Mea SRL", "address": "Str. 1", "city": "Cluj",
            "county": "Cluj"}})["id"]
    stop = threading.Event()

    def writer():
        i = 0
        while not stop.is_set():
            name = f"Client {k}-{i}"
            try:
                post(port, token, "/ipc/create_contact",
                     {"input": {"companyId": company, "contactType": "CUSTOMER", "legalName": name}})
            except Exception:
                return
            acknowledged.append(name)
            i += 1
            if i % 5 == 0:
                try:
                    post(port, token, "/ipc/get_app_info", {})
                    other_reader()
                except Exception:
                    return

    t = threading.Thread(target=writer)
    t.start()
    time.sleep(rng.uniform(0.2, 1.5))
    p.send_signal(signal.SIGKILL)
    p.wait()
    stop.set()
    t.join()
    con = sqlite3.connect(db)
    ok = con.execute("PRAGMA integrity_check").fetchone()[0]
    stored = {r[0] for r in con.execute("SELECT legal_name FROM contacts")}
    con.close()
    lost = [n for n in acknowledged if n not in stored]
    print(f"kill {k + 1}: integrity {ok}, {len(acknowledged)} acknowledged, {len(lost)} lost", flush=True)
    if ok != "ok" or lost:
        print("lost:", lost[:10])
        sys.exit(1)
print(f"{kills} kills, {len(acknowledged)} acknowledged writes, none lost")
