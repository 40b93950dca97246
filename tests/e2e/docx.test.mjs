// "/api/docx" over real HTTP: the saved file, its name, the opener, the errors, and the document
// itself as independent readers see it (Python's zipfile, unzip, xmllint, python-docx, and
// LibreOffice turning it into a PDF).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { keepAlive, makeHome, sleep, startPlim, waitFor } from './lib/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const png = 'data:image/png;base64,' + fs.readFileSync(path.join(here, '../../web/emblem.png')).toString('base64');
const jpeg = 'data:image/jpeg;base64,/9j/4AAQ';
const badBody = { error: 'המידע שנשלח לא תקין' };
const saveFailed = { error: 'שמירת קובץ ה-Word לא הצליחה' };

const fixed = ['[Content_Types].xml', '_rels/.rels', 'word/_rels/document.xml.rels', 'word/document.xml',
  'word/styles.xml', 'word/footer1.xml', 'docProps/core.xml'];

function run(program, args, options = {}) {
  const result = spawnSync(program, args, { encoding: 'utf8', timeout: 120000, ...options });
  assert.equal(result.error, undefined, `${program}: ${result.error}`);
  assert.equal(result.status, 0, `${program} ${args.join(' ')}:\n${result.stdout}\n${result.stderr}`);
  return result.stdout;
}

const read = (file) => JSON.parse(run(python, [path.join(here, 'docx/read_docx.py'), file]));

const text = (t, more = {}) => ({ text: t, ...more });
const cell = (t, more = {}) => ({ paras: [[text(t)]], ...more });

// A document with every kind of block.
const rich = {
  title: 'דוח יומי & "סיכום"',
  credit: 'נוצר ב-Tavrelo',
  blocks: [
    { t: 'h1', runs: [text('HeadingOne')] },
    { t: 'h2', runs: [text('כותרת משנה')] },
    { t: 'p', runs: [text('שורה ראשונה\nשורה שנייה', { b: true, color: 'C00000', size: 14 }), text(' <&> ')], align: 'center', space: 3 },
    { t: 'p', runs: [{ img: png, w: 40, h: 40 }, { img: 'data:image/gif;base64,R0lGODlh' }, { img: jpeg }] },
    { t: 'table', head: true, keep: true, widths: [50], border: 'dashed', height: 18, center: true, rows: [
      [cell('CellHead1', { shade: 'D9E2F3' }), cell('CellHead2'), cell('CellHead3')],
      [cell('CellA1'), { paras: [[text('CellA2 top')], [text('CellA2 bottom')]] }],
      [cell('CellB1')],
    ] },
    { t: 'P', runs: [text('never written')] },
    { t: 'break' },
    { t: 'p', runs: [text('AfterBreak')], space: -4 },
  ],
};

describe('/api/docx', () => {
  let plim;
  let work;
  before(async () => {
    plim = await startPlim();
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'plim-docx-'));
  });
  after(async () => {
    await plim?.stop();
  });

  const save = (body) => plim.api('/api/docx', body);

  test('saves under a free name in the output folder and opens the file', async () => {
    const first = await save({ name: 'דוח: מכירות/יום ', doc: rich });
    assert.equal(first.status, 200, first.body);
    const expected = path.join(plim.outputDir, 'דוח מכירות יום.docx');
    assert.deepEqual(first.json, { path: expected });
    assert.ok(fs.statSync(expected).isFile());

    const second = await save({ NAME: 'דוח: מכירות/יום ', doc: rich });
    assert.deepEqual(second.json, { path: path.join(plim.outputDir, 'דוח מכירות יום (2).docx') });
    assert.ok(fs.existsSync(expected), 'the first file is kept');

    const unnamed = await save({ doc: { blocks: [] } });
    assert.deepEqual(unnamed.json, { path: path.join(plim.outputDir, 'Tavrelo.docx') });

    const opened = await waitFor(() => plim.calls('xdg-open').length >= 3 && plim.calls('xdg-open'));
    assert.deepEqual(opened.map((c) => c.args).sort(), [[expected], [second.json.path], [unnamed.json.path]].sort());
  });

  test('an unreadable body answers 400 and writes nothing', async () => {
    const before = fs.readdirSync(plim.outputDir).length;
    const bodies = ['', 'not json', '[]', '{"name":5}', '{"doc":[]}', '{"doc":{"blocks":{}}}',
      '{"doc":{"blocks":[{"t":"p","space":1.5}]}}', '{"doc":{"blocks":[{"t":"p","space":1e1}]}}',
      '{"doc":{"blocks":[{"t":"p","space":"1"}]}}', '{"doc":{"blocks":[{"t":"p","runs":[{"size":9223372036854775808}]}]}}',
      '{"doc":{"blocks":[{"t":"table","rows":[[{"paras":[[{"b":1}]]}]]}]}}'];
    for (const body of bodies) {
      const res = await plim.api('/api/docx', body, { method: 'POST' });
      assert.equal(res.status, 400, body);
      assert.deepEqual(res.json, badBody, body);
    }
    assert.equal(fs.readdirSync(plim.outputDir).length, before);
  });

  test('the package reads back through zipfile, unzip and xmllint', async () => {
    const { json } = await save({ name: 'readers', doc: rich });
    const report = read(json.path);
    assert.equal(report.bad, null, 'zipfile finds every CRC right');
    assert.equal(report.comment, '');
    assert.deepEqual(report.entries.map((e) => e.name), [...fixed, 'word/media/pic1.png', 'word/media/pic2.jpg']);
    for (const entry of report.entries) {
      assert.equal(entry.method, 8, `${entry.name} is Deflate`);
      assert.deepEqual(entry.dateTime, [1980, 0, 0, 0, 0, 0], `${entry.name} has no time`);
    }

    assert.match(run('unzip', ['-t', json.path]), /No errors detected/);
    const dir = path.join(work, 'unpacked');
    run('unzip', ['-q', '-o', json.path, '-d', dir]);
    assert.deepEqual(fs.readFileSync(path.join(dir, 'word/media/pic1.png')), Buffer.from(png.split(',')[1], 'base64'));
    for (const name of fixed) run('xmllint', ['--noout', path.join(dir, name)]);
  });

  test('python-docx reads every paragraph, cell, the footer and the core properties', async () => {
    const started = Date.now();
    const { json } = await save({ name: 'texts', doc: rich });
    const report = read(json.path);
    assert.deepEqual(report.paragraphs, ['HeadingOne', 'כותרת משנה', 'שורה ראשונה\nשורה שנייה <&> ', '', '', '\n', 'AfterBreak']);
    assert.deepEqual(report.styles.slice(0, 3), ['Heading 1', 'Heading 2', 'Normal']);
    assert.deepEqual(report.tables, [[
      ['CellHead1', 'CellHead2', 'CellHead3'],
      ['CellA1', 'CellA2 top\nCellA2 bottom', ''],
      ['CellB1', '', ''],
    ]]);
    assert.equal(report.pictures, 2);
    assert.deepEqual(report.footer, ['נוצר ב-Tavrelo']);
    assert.deepEqual(report.page, [11906 * 635, 16838 * 635]);
    assert.equal(report.title, rich.title);
    assert.equal(report.creator, 'Tavrelo · Dralen');
    // Whole seconds in UTC, the same for both, whatever the zone the program runs in.
    assert.equal(report.created, report.modified);
    const created = Date.parse(report.created + 'Z');
    assert.ok(created >= Math.floor(started / 1000) * 1000 && created <= Date.now(), report.created);
  });

  test('two documents saved at once each number their pictures from 1', async () => {
    const doc = (img, n) => ({ blocks: [{ t: 'p', runs: Array.from({ length: n }, () => ({ img })) }] });
    const replies = await Promise.all(Array.from({ length: 6 }, (_, i) =>
      save({ name: 'together', doc: i % 2 ? doc(png, 3) : doc(jpeg, 2) })));
    const paths = replies.map((r) => r.json.path);
    assert.equal(new Set(paths).size, 6, 'every save has a file of its own');
    replies.forEach(({ json }, i) => {
      const media = read(json.path).entries.map((e) => e.name).slice(fixed.length);
      assert.deepEqual(media, i % 2 ? ['word/media/pic1.png', 'word/media/pic2.png', 'word/media/pic3.png']
        : ['word/media/pic1.jpg', 'word/media/pic2.jpg'], json.path);
    });
  });

  test('a package the ZIP writer cannot hold is a save failure', async () => {
    const runs = Array.from({ length: 65528 }, () => ({ img: 'data:image/png;base64,iVBORw0KGgo=' }));
    const before = fs.readdirSync(plim.outputDir).length;
    // Seconds of work, and on a loaded machine longer than the watchdog's idle time: the window
    // that asked would be pinging meanwhile.
    const stopPings = keepAlive(plim);
    const res = await save({ name: 'huge', doc: { blocks: [{ t: 'p', runs }] } }).finally(stopPings);
    assert.equal(res.status, 400);
    assert.deepEqual(res.json, saveFailed);
    assert.equal(fs.readdirSync(plim.outputDir).length, before);
  });

  test('LibreOffice opens it: two pages with the heading and the cell texts', async () => {
    const { json } = await save({ name: 'office', doc: {
      title: 'office', credit: 'CreditLine',
      blocks: [
        { t: 'h1', runs: [text('HeadingOne')] },
        { t: 'table', head: true, rows: [[cell('CellHead1'), cell('CellHead2')], [cell('CellA1'), cell('CellA2')]] },
        { t: 'p', runs: [{ img: png, w: 60 }] },
        { t: 'break' },
        { t: 'p', runs: [text('SecondPage')] },
      ],
    } });
    const out = path.join(work, 'pdf');
    run('soffice', ['--headless', '--norestore', `-env:UserInstallation=file://${path.join(work, 'lo-profile')}`,
      '--convert-to', 'pdf', '--outdir', out, json.path], { timeout: 240000 });
    const pdf = path.join(out, 'office.pdf');
    assert.match(run('pdfinfo', [pdf]), /^Pages:\s+2$/m);
    const pages = run('pdftotext', ['-layout', pdf, '-']).split('\f');
    for (const word of ['HeadingOne', 'CellHead1', 'CellHead2', 'CellA1', 'CellA2', 'CreditLine']) {
      assert.ok(pages[0].includes(word), `page 1 holds ${word}:\n${pages[0]}`);
    }
    assert.ok(pages[1].includes('SecondPage') && pages[1].includes('CreditLine'), pages[1]);
  });
});

test('a file that cannot be written is a save failure', async () => {
  const dirs = makeHome();
  fs.mkdirSync(dirs.docs, { recursive: true });
  fs.writeFileSync(path.join(dirs.docs, 'Tavrelo'), 'a file where the output folder should be');
  const plim = await startPlim({ dirs });
  try {
    const res = await plim.api('/api/docx', { name: 'x', doc: rich });
    assert.equal(res.status, 400);
    assert.deepEqual(res.json, saveFailed);
    await sleep(500);  // an opener would have been started before the reply
    assert.deepEqual(plim.calls('xdg-open'), []);
  } finally {
    await plim.stop();
  }
});
