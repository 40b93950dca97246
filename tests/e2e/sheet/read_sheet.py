#!/usr/bin/python3
"""Reads a spreadsheet with Python's own modules, which share no code with the program, and prints
its rows as JSON.
  read_sheet.py csv FILE   the rows as the csv module reads them (UTF-8 with its byte order mark)
  read_sheet.py xlsx FILE  the first sheet's cells, each as [type, value]: "n" for a number (value
                           a float), "s" for text, "b" for a boolean, "f" for a formula (value its
                           text), "" for an empty cell
"""
import csv
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def read_csv(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        return list(csv.reader(f, strict=True))


def column(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    n = 0
    for c in letters:
        n = n * 26 + ord(c) - ord("A") + 1
    return n - 1


def read_xlsx(path):
    with zipfile.ZipFile(path) as z:
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
                shared.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    rows = []
    for row in sheet.find("m:sheetData", NS).findall("m:row", NS):
        cells = []
        for c in row.findall("m:c", NS):
            while len(cells) < column(c.get("r")):
                cells.append(["", ""])
            kind = c.get("t", "n")
            f = c.find("m:f", NS)
            if f is not None:
                cells.append(["f", f.text])
                continue
            v = c.find("m:v", NS)
            text = v.text if v is not None else None
            if text is None and kind != "inlineStr":
                cells.append(["", ""])
            elif kind == "n":
                cells.append(["n", float(text)])
            elif kind == "s":
                cells.append(["s", shared[int(text)]])
            elif kind == "inlineStr":
                cells.append(["s", "".join(t.text or "" for t in c.iter("{%s}t" % NS["m"]))])
            elif kind == "b":
                cells.append(["b", text == "1"])
            else:
                cells.append(["s", text])
        rows.append(cells)
    return rows


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    rows = read_csv(path) if mode == "csv" else read_xlsx(path)
    json.dump(rows, sys.stdout, ensure_ascii=False)
