// A range's sales saved from the reports pane as a spreadsheet and as a Word report: the buttons
// pressed in the real page, the files written by the real program, then read back by readers that
// share nothing with either: Python's csv module, LibreOffice Calc (to xlsx, read with Python's
// zipfile), python-docx, and LibreOffice Writer to PDF read by pdftotext.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { waitFor } from './lib/harness.mjs';
import { Core, closeBrowser, onRegister } from './lib/page.mjs';

after(closeBrowser);

const here = path.dirname(fileURLToPath(import.meta.url));
const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';

function run(program, args, options = {}) {
  const result = spawnSync(program, args, { encoding: 'utf8', timeout: 240000, ...options });
  assert.equal(result.error, undefined, `${program}: ${result.error}`);
  assert.equal(result.status, 0, `${program} ${args.join(' ')}:\n${result.stdout}\n${result.stderr}`);
  return result.stdout;
}

const at = (y, mo, d, h, mi) => new Date(y, mo - 1, d, h, mi).getTime();

// Two days of a stall whose texts would trip a careless writer, and a sale outside the range.
const register = {
  settings: { name: 'הדוכן של "דנה", בע״מ', float: 50 },
  sales: [
    { id: 's1', ts: at(2024, 3, 5, 9, 5), day: '2024-03-05', method: 'cash', total: 34.5, disc: 2,
      items: [{ p: 'c', name: 'קפה', price: 8, qty: 3 }, { p: 'k', name: 'עוגה, "גדולה"', price: 12.5 }] },
    { id: 's2', ts: at(2024, 3, 5, 10, 0), day: '2024-03-05', method: 'card', total: 10, void: true,
      items: [{ p: 'h', name: '=HYPERLINK("http://x","x")', price: 10 }] },
    { id: 's3', ts: at(2024, 3, 5, 11, 30), day: '2024-03-05', method: 'app', total: 2.25,
      items: [{ p: '', name: 'סכום חופשי', price: 7.25 }, { p: '', name: '-5 הנחת ותיק', price: -5 }] },
    { id: 's4', ts: at(2024, 3, 6, 8, 0), day: '2024-03-06', method: 'check', total: 10,
      items: [{ p: 't', name: '@תה', price: 5, qty: 2 }] },
    { id: 's5', ts: at(2024, 3, 9, 8, 0), day: '2024-03-09', method: 'other', total: 99,
      items: [{ p: 'x', name: 'מחוץ לטווח', price: 99 }] },
  ],
};
const FROM = '2024-03-05';
const TO = '2024-03-06';

describe('the report files of a range', () => {
  let work;
  let outputDir;
  const files = {};
  const office = (args, file) => run('soffice', ['--headless', '--norestore',
    `-env:UserInstallation=file://${path.join(work, 'lo-profile')}`, ...args, '--outdir', work, file]);

  // Presses a button of the pane; gives the file that the program saved and opened.
  async function save(reg, button) {
    const opened = reg.plim.calls('xdg-open').length;
    await reg.page.locator(button).click();
    const calls = await waitFor(() => reg.plim.calls('xdg-open').length > opened && reg.plim.calls('xdg-open'));
    return calls.at(-1).args[0];
  }

  // The files are made in the page, which is closed then; the tests read them from the disk.
  before(async () => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'plim-report-'));
    await onRegister({ data: register, clock: new Date('2024-03-06T18:00:00') }, async (reg) => {
      outputDir = reg.plim.outputDir;
      await reg.tab('rep');
      await reg.page.fill('#rFrom', FROM);
      await reg.page.fill('#rTo', TO);
      files.csv = await save(reg, '#rCsv');
      files.docx = await save(reg, '#rDoc');
      assert.deepEqual(reg.errors, [], 'errors thrown in the page');
    });
  });

  describe('the spreadsheet', () => {
    let file;
    before(() => { file = files.csv; });

    test('is saved under the range\'s name, opened, and begins with the byte order mark', () => {
      assert.equal(file, path.join(outputDir, 'מכירות 5.3.2024 עד 6.3.2024.csv'));
      assert.deepEqual(fs.readFileSync(file).subarray(0, 3), Buffer.from([0xef, 0xbb, 0xbf]));
    });

    test('Python\'s csv module reads the rows, the texts and the figures back', () => {
      const rows = JSON.parse(run(python, [path.join(here, 'sheet/read_sheet.py'), 'csv', file]));
      assert.deepEqual(rows, [
        ['תאריך', 'שעה', 'מספר מכירה', 'מוצר', 'כמות', 'מחיר ליחידה', 'סכום שורה', 'הנחה', 'סה״כ מכירה', 'אמצעי תשלום', 'מבוטלת', 'סכום שבוטל'],
        ['05/03/2024', '09:05', 's1', 'קפה', '3', '8', '24', '2', '34.5', 'מזומן', '', ''],
        ['05/03/2024', '09:05', 's1', 'עוגה, "גדולה"', '1', '12.5', '12.5', '', '', 'מזומן', '', ''],
        ['05/03/2024', '10:00', 's2', '\'=HYPERLINK("http://x","x")', '1', '10', '0', '0', '0', 'אשראי', 'כן', '10'],
        ['05/03/2024', '11:30', 's3', 'סכום חופשי', '1', '7.25', '7.25', '0', '2.25', 'אפליקציה', '', ''],
        ['05/03/2024', '11:30', 's3', '\'-5 הנחת ותיק', '1', '-5', '-5', '', '', 'אפליקציה', '', ''],
        ['06/03/2024', '08:00', 's4', '\'@תה', '2', '5', '10', '0', '10', 'צ׳ק', '', ''],
      ]);
      // The column of totals sums to the takings as it stands: a voided sale's total is in a column of its own.
      const column = (k) => rows.slice(1).reduce((t, r) => t + Number(r[k]), 0);
      assert.equal(column(8), Core.summary(Core.normalize(register), FROM, TO).total);
      assert.equal(column(11), 10);
    });

    test('LibreOffice Calc makes numbers of the figures, dates and times, and runs no formula', () => {
      // UTF-8 and the Hebrew locale, as a seller's import dialog has them.
      office(['--infilter=CSV:44,34,76,1,,1037', '--convert-to', 'xlsx'], file);
      const xlsx = path.join(work, path.basename(file, '.csv') + '.xlsx');
      const rows = JSON.parse(run(python, [path.join(here, 'sheet/read_sheet.py'), 'xlsx', xlsx]));
      assert.deepEqual(rows[0].map((c) => c[1]), JSON.parse(run(python, [path.join(here, 'sheet/read_sheet.py'), 'csv', file]))[0]);
      const serial = (y, m, d) => (Date.UTC(y, m - 1, d) - Date.UTC(1899, 11, 30)) / 86400000;
      const first = rows[1];
      assert.deepEqual(first.slice(0, 10), [['n', serial(2024, 3, 5)], ['n', first[1][1]], ['s', 's1'], ['s', 'קפה'],
        ['n', 3], ['n', 8], ['n', 24], ['n', 2], ['n', 34.5], ['s', 'מזומן']]);
      assert.ok(Math.abs(first[1][1] - (9 * 60 + 5) / 1440) < 1e-9, `09:05 is a time of day: ${first[1][1]}`);
      assert.deepEqual(rows[3].slice(3, 9), [['s', '\'=HYPERLINK("http://x","x")'], ['n', 1], ['n', 10], ['n', 0], ['n', 0], ['n', 0]]);
      assert.deepEqual(rows[5].slice(3, 7), [['s', '\'-5 הנחת ותיק'], ['n', 1], ['n', -5], ['n', -5]]);
      assert.deepEqual(rows[6][0], ['n', serial(2024, 3, 6)]);
      assert.ok(rows.flat().every((c) => c[0] !== 'f'), 'no cell became a formula');
    });
  });

  describe('the Word report', () => {
    let file;
    before(() => { file = files.docx; });

    test('is saved under the range\'s name', () => {
      assert.equal(file, path.join(outputDir, 'מכירות 5.3.2024 עד 6.3.2024.docx'));
    });

    test('python-docx finds the heading, the four figures, the three tables and the credit', () => {
      const report = JSON.parse(run(python, [path.join(here, 'docx/read_docx.py'), file]));
      const heading = 'הדוכן של "דנה", בע״מ · דוח מכירות · 5.3.2024 עד 6.3.2024';
      assert.equal(report.title, heading);
      assert.equal(report.paragraphs[0], heading);
      assert.equal(report.styles[0], 'Heading 1');
      assert.ok(report.paragraphs.includes('משעה 09:05 עד 08:00'), report.paragraphs.join('|'));
      assert.deepEqual(report.tables[0], [['סה״כ מכירות\n46.75 ₪', 'מספר מכירות\n3', 'פריטים\n8', 'הנחות\n2 ₪']]);
      assert.deepEqual(report.tables[1], [['אמצעי', 'סכום'], ['מזומן', '34.50 ₪'], ['אפליקציה', '2.25 ₪'], ['צ׳ק', '10 ₪']]);
      assert.deepEqual(report.tables[2], [['מוצר', 'כמות', 'סכום'], ['קפה', '3', '24 ₪'], ['עוגה, "גדולה"', '1', '12.50 ₪'],
        ['@תה', '2', '10 ₪'], ['סכום חופשי', '1', '7.25 ₪'], ['-5 הנחת ותיק', '1', '\u22125 ₪']]);
      assert.deepEqual(report.tables[3], [
        ['שעה', 'פריטים', 'אמצעי', 'סכום'],
        ['5.3.2024 09:05', 'קפה ×3, עוגה, "גדולה"', 'מזומן', '34.50 ₪'],
        ['5.3.2024 10:00', '(בוטלה) =HYPERLINK("http://x","x")', 'אשראי', '10 ₪'],
        ['5.3.2024 11:30', 'סכום חופשי, -5 הנחת ותיק', 'אפליקציה', '2.25 ₪'],
        ['6.3.2024 08:00', '@תה ×2', 'צ׳ק', '10 ₪'],
      ]);
      assert.equal(report.tables.length, 4);
      assert.deepEqual(report.footer, [Core.CREDIT]);
    });

    test('the tables repeat their header row and run right to left', () => {
      const xml = run('unzip', ['-p', file, 'word/document.xml']);
      assert.equal(xml.match(/<w:tblHeader\/>/g)?.length, 3, 'methods, products and the list');
      assert.equal(xml.match(/<w:bidiVisual\/>/g)?.length, 4);
    });

    test('LibreOffice Writer prints it: pdftotext finds the texts, laid out right to left', () => {
      office(['--convert-to', 'pdf'], file);
      const pdf = path.join(work, path.basename(file, '.docx') + '.pdf');
      const text = run('pdftotext', [pdf, '-']);
      for (const t of ['דוח מכירות', 'סה״כ מכירות', 'לפי מוצר', 'כל המכירות', 'קפה', '46.75', 'Tavrelo']) {
        assert.ok(text.includes(t), `the PDF holds ${t}:\n${text}`);
      }
      // Each word with its box. The boxes come in the order of the page, so a Hebrew word reads
      // backwards there. In a right-to-left row the product's name stands right of its sum, and the
      // heading's first word ends at the right margin.
      const visual = (t) => [...t].reverse().join('');
      const words = [...run('pdftotext', ['-bbox', pdf, '-'])
        .matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g)]
        .map((m) => ({ x0: Number(m[1]), y: Number(m[2]), x1: Number(m[3]), text: m[4] }));
      const coffee = words.find((w) => w.text === visual('קפה'));
      assert.ok(coffee, 'the product table names coffee');
      const sum = words.find((w) => w.text === '24' && Math.abs(w.y - coffee.y) < 3);
      assert.ok(sum, 'its sum is on the same line');
      assert.ok(coffee.x0 > sum.x1, `the name (${coffee.x0}) is right of the sum (${sum.x1})`);
      const stall = words.find((w) => w.text === visual('הדוכן'));
      const maxX = Math.max(...words.map((w) => w.x1));
      assert.ok(stall && maxX - stall.x1 < 5, 'the heading begins at the right margin');
    });
  });
});
