#!/usr/bin/env bash
# Adds the long seeds of the message cost target to a scratch corpus: whole
# server messages of up to 64 KiB whose texts once cost the connection
# thread seconds to lay out (one word longer than any line, combining marks
# after a few letters, many words, many options, many questions). Made here
# rather than kept: they are large and say what they are better as code.
# The first byte picks the message type (0: selection, 1: form).
set -euo pipefail
out=$1
/usr/bin/python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
LIMIT = 65535  # the largest payload a message carries

def letters(n):
    return "a" * n

def marks(n):
    # 100 letters among combining acute accents, as a hostile server sent.
    s = []
    for i in range(n):
        s.append("a" if i % 324 == 0 else "\u0301")
    return "".join(s)

def words(n):
    pool = "power limit of the inverter and its dongle".split()
    s, i = [], 0
    while sum(len(w) + 1 for w in s) < n:
        s.append(pool[i % len(pool)])
        i += 1
    return " ".join(s)

def fit(make, wrap):
    # The longest text whose message still fits in one payload.
    lo, hi = 0, LIMIT
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if len(wrap(make(mid))) <= LIMIT:
            lo = mid
        else:
            hi = mid - 1
    return wrap(make(lo))

def selection(text):
    doc = {"d": text, "w": text[:1000], "a": [{"i": 1, "d": "Low"}, {"i": 2, "d": "High"}]}
    return b"\x0a" + json.dumps(doc, ensure_ascii=False).encode()

def form(text):
    doc = {"c": 33, "q": [{"q": text, "n": False}, {"q": "Second", "n": True}]}
    return json.dumps(doc, ensure_ascii=False).encode()

seeds = {}
for name, make in (("letters", letters), ("marks", marks), ("words", words)):
    seeds["selection_" + name] = b"\x00" + fit(make, selection)
    seeds["form_" + name] = b"\x01" + fit(make, form)
# Many options, each label a long word.
options = [{"i": i, "d": "x" * 300} for i in range(200)]
seeds["selection_many_options"] = b"\x00\x0a" + json.dumps({"d": "Choose", "a": options}).encode()
# Many questions, each with a long text.
questions = [{"q": "q" * 600, "n": i % 2 == 0} for i in range(100)]
seeds["form_many_questions"] = b"\x01" + json.dumps({"c": 1, "q": questions}).encode()
for name, data in seeds.items():
    assert len(data) <= LIMIT + 1, name
    with open(f"{out}/generated_{name}", "wb") as f:
        f.write(data)
PY
