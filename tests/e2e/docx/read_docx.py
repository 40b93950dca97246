#!/usr/bin/python3
"""Reads a Word document with Python's own zipfile and with python-docx (Debian's python3-docx),
neither of which shares any code with the writer, and prints what they saw as JSON."""
import json
import sys
import zipfile

import docx


def cell_texts(table):
    return [[cell.text for cell in row.cells] for row in table.rows]


def main(path):
    with zipfile.ZipFile(path) as archive:
        infos = archive.infolist()
        report = {
            "bad": archive.testzip(),
            "comment": archive.comment.decode("latin-1"),
            "entries": [
                {
                    "name": i.filename,
                    "method": i.compress_type,
                    "dateTime": list(i.date_time),
                    "size": i.file_size,
                }
                for i in infos
            ],
        }
    document = docx.Document(path)
    core = document.core_properties
    report.update(
        {
            "paragraphs": [p.text for p in document.paragraphs],
            "styles": [p.style.name for p in document.paragraphs],
            "tables": [cell_texts(t) for t in document.tables],
            "footer": [p.text for p in document.sections[0].footer.paragraphs],
            "pictures": len(document.inline_shapes),
            "title": core.title,
            "creator": core.author,
            "created": core.created.isoformat() if core.created else None,
            "modified": core.modified.isoformat() if core.modified else None,
            "page": [document.sections[0].page_width, document.sections[0].page_height],
        }
    )
    json.dump(report, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
