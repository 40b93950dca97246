// Years of sales on the real page: old months move to the archive folder instead of being lost at
// the caps, the reports read them back, a kill during a run loses and doubles nothing, and other
// registers' files join a report.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { slack, waitFor } from './lib/harness.mjs';
import { Core, closeBrowser, documentOf, homeWith, onRegister, product, refusal } from './lib/page.mjs';
import { entries } from './lib/store.mjs';

after(closeBrowser);

const NOW = new Date(2025, 2, 10, 12, 0);
const FIRST = new Date(2024, 0, 1, 8, 0).getTime();
const LONG = 120000 * slack;
const COFFEE = product('cof', 'קפה', 8);
// A month that has no archive file yet is answered "לא נמצא", which the page takes for no file.
const NO_FILE_YET = refusal('POST /api/archiveread', 400, 'לא נמצא');

// `n` sales from January 2024 to the day before NOW, oldest first, each of `items` lines.
function salesOf(n, items = 1) {
  const step = (NOW.getTime() - 86400000 - FIRST) / n;
  return Array.from({ length: n }, (_, i) => {
    const ts = Math.round(FIRST + i * step);
    const lines = Array.from({ length: items }, (_, k) => ({ p: 'p' + k, name: 'מוצר מספר ' + k, price: 2.5, qty: 1 + ((i + k) % 3) }));
    const total = lines.reduce((t, l) => t + l.price * l.qty, 0);
    return { id: 's' + i, ts, day: Core.key(ts), items: lines, disc: 0, total, method: i % 2 ? 'card' : 'cash', given: total, note: '', void: i % 53 === 0 };
  });
}

const archiveDir = (reg) => path.join(reg.plim.outputDir, 'ארכיון');

// Every sale on the disk: the live document's and each archive file's, by id.
function onDisk(reg) {
  const dir = archiveDir(reg);
  const files = entries(dir).filter((n) => n.endsWith('.plim'))
    .map((n) => ({ name: n, doc: JSON.parse(fs.readFileSync(path.join(dir, n), 'utf8')) }));
  const live = reg.stored().sales;
  const archived = files.flatMap((f) => f.doc.sales);
  const ids = new Set(live.map((s) => s.id).concat(archived.map((s) => s.id)));
  return { live, archived, files, ids, all: live.length + archived.length };
}

async function archivedMessage(reg) {
  await waitFor(async () => /העברנו לארכיון/.test((await reg.toast()) ?? ''), { timeout: LONG });
  return reg.toast();
}

async function sell(reg) {
  await reg.page.locator('.tile[data-p="cof"]').click();
  await reg.page.locator('[data-m="card"]').click();
}

// The reports pane over a range; gives the number of sales its card shows.
async function reportCount(reg, from, to) {
  await reg.tab('rep');
  await reg.page.locator('#rFrom').fill(from);
  await reg.page.locator('#rTo').fill(to);
  await reg.page.locator('#rCards:not([aria-busy])').waitFor({ timeout: LONG });
  // Counts are shown with thousands separators: "98,163".
  const shown = await reg.page.locator('#rCards .card').nth(1).locator('b').innerText();
  return Number(shown.replace(/,/g, ''));
}

const counted = (sales) => new Set(sales.filter((s) => !s.void).map((s) => s.id)).size;

test('a register of 100,050 sales moves its old months to the archive and takes one more: all 100,051 on disk, all in the report', { timeout: 600000 }, async () => {
  const sales = salesOf(100050);
  await onRegister({ data: documentOf({ products: [COFFEE], sales }), clock: NOW, allow: [NO_FILE_YET] }, async (reg) => {
    const told = await archivedMessage(reg);
    assert.match(told, /מכירות מהחודשים ינואר 2024 עד/);
    assert.match(told, /"מסמכים\\Tavrelo\\ארכיון"/);
    await reg.shot('archive-message');
    await sell(reg);
    await reg.storedWhen((d) => d.sales.some((s) => !s.id.startsWith('s')), LONG);
    const disk = onDisk(reg);
    assert.equal(disk.ids.size, 100051, 'every sale, the new one too');
    assert.equal(disk.all, 100051, 'none twice');
    assert.ok(disk.live.length <= 25000, `${disk.live.length} sales stay live`);
    assert.ok(disk.files.every((f) => /^מכירות \d{4}-\d{2}\.plim$/.test(f.name)));
    assert.ok(!disk.files.some((f) => f.name >= 'מכירות 2025-02'), 'this month and the one before stay live');
    assert.deepEqual(Object.keys(disk.files[0].doc), ['products', 'sales', 'settings']);
    // The reports pane over every day counts every sale on the disk once.
    const all = await reportCount(reg, '2024-01-01', '2025-03-10');
    assert.equal(all, counted(disk.live.concat(disk.archived)));
    assert.deepEqual(reg.errors, []);
  });
});

// 3 KB under the 40 MiB of one save: sales of eight lines, the last few padded with a note.
function nearTheCap() {
  const cap = 40 * 1024 * 1024 - 3072;
  const size = (d) => Buffer.byteLength(JSON.stringify(d));
  const d = documentOf({ products: [COFFEE], sales: salesOf(70000, 8) });
  const sizes = d.sales.map((s) => size(s) + 1);
  let room = cap - size(documentOf({ products: [COFFEE] }));
  let n = 0;
  while (room >= sizes[n]) room -= sizes[n++];
  d.sales.length = n;
  for (let i = 0, gap = cap - size(d); gap > 0; i++, gap = cap - size(d)) d.sales[i].note = 'x'.repeat(Math.min(120, gap));
  assert.equal(size(d), cap);
  return d;
}

test('a register 3 KB under the limit of one save takes ten more sales, and after a reload every sale is on disk', { timeout: 600000 }, async () => {
  const d = nearTheCap();
  await onRegister({ data: d, clock: NOW, allow: [NO_FILE_YET] }, async (reg) => {
    await archivedMessage(reg);
    for (let i = 0; i < 10; i++) await sell(reg);
    await reg.storedWhen((x) => x.sales.filter((s) => !s.id.startsWith('s')).length === 10, LONG);
    await reg.page.reload();
    await reg.page.locator('.tile[data-p="cof"]').waitFor();
    const disk = onDisk(reg);
    assert.equal(disk.ids.size, d.sales.length + 10);
    assert.equal(disk.all, d.sales.length + 10);
    assert.deepEqual(reg.errors, []);
  });
});

test('a kill of the program while it archives loses no sale and counts none twice', { timeout: 600000 }, async () => {
  const sales = salesOf(60000);
  const dirs = homeWith({ data: documentOf({ products: [COFFEE], sales }) });
  // Killed once a few months are written and before the live document has dropped them.
  const writes = 1 + Math.floor(Math.random() * 4);
  await onRegister({ dirs, clock: NOW, allow: [NO_FILE_YET] }, async (reg) => {
    let seen = 0;
    await new Promise((resolve) => {
      reg.page.on('requestfinished', (r) => {
        if (r.url().endsWith('/api/archivewrite') && ++seen === writes) resolve();
      });
    });
    // Killed on purpose: what the page asks from now on goes unanswered.
    reg.allow(/^request /);
    reg.plim.proc.kill('SIGKILL');
  });
  const cut = fs.readdirSync(path.join(dirs.docs, 'Tavrelo', 'ארכיון')).filter((n) => n.endsWith('.plim'));
  assert.ok(cut.length >= writes, `${cut.length} months written before the kill`);

  await onRegister({ dirs, clock: NOW, allow: [NO_FILE_YET] }, async (reg) => {
    await archivedMessage(reg);
    await reg.storedWhen((d) => d.sales.length < 60000, LONG);
    const disk = onDisk(reg);
    assert.equal(disk.ids.size, 60000);
    assert.equal(disk.all, 60000, 'each sale in one place once the run is done again');
    assert.equal(await reportCount(reg, '2024-01-01', '2025-03-10'), counted(sales));
    assert.deepEqual(reg.errors, []);
  });
});

test("a year's CSV is byte for byte the same before and after its months moved to the archive", { timeout: 600000 }, async () => {
  const sales = salesOf(49996);
  await onRegister({ data: documentOf({ products: [COFFEE], sales }), clock: NOW, allow: [NO_FILE_YET] }, async (reg) => {
    const csv = async (name) => {
      await reportCount(reg, '2024-01-01', '2024-12-31');
      await reg.page.locator('#rCsv').click();
      const file = path.join(reg.plim.outputDir, name);
      await waitFor(() => fs.existsSync(file), { timeout: LONG });
      return fs.readFileSync(file);
    };
    const before = await csv('מכירות 1.1.2024 עד 31.12.2024.csv');
    await reg.tab('pos');
    for (let i = 0; i < 5; i++) await sell(reg);
    // The save that passes 50,000 sales sets a run going while the seller goes on.
    await archivedMessage(reg);
    await reg.storedWhen((d) => d.sales.length < 40000, LONG);
    const afterwards = await csv('מכירות 1.1.2024 עד 31.12.2024 (2).csv');
    assert.ok(before.length > 1000000);
    assert.ok(afterwards.equals(before), 'the same bytes');
    assert.deepEqual(reg.errors, []);
  });
});

test("other registers' files join a report read-only, a line each", { timeout: 120000 }, async () => {
  const mine = documentOf({ products: [COFFEE], sales: salesOf(300), settings: { name: 'הדוכן של דנה' } });
  await onRegister({ data: mine, clock: NOW, allow: [NO_FILE_YET] }, async (reg) => {
    const other = documentOf({ settings: { name: 'דוכן הספרים' },
      sales: salesOf(120).map((s) => ({ ...s, id: 'b' + s.id, total: s.total * 2 })) });
    const file = path.join(reg.plim.dirs.root, 'דוכן הספרים.plim');
    fs.writeFileSync(file, JSON.stringify(other));
    const before = reg.stored();
    assert.equal(await reportCount(reg, '2024-01-01', '2025-03-10'), counted(mine.sales));
    await reg.page.locator('#rFiles').setInputFiles(file);
    const lines = reg.page.locator('#rRegs tr');
    await waitFor(async () => (await lines.count()) === 2);
    assert.match(await lines.nth(0).innerText(), /הדוכן של דנה/);
    assert.match(await lines.nth(1).innerText(), new RegExp(`דוכן הספרים\\s+${counted(other.sales)} מכירות`));
    const both = Number(await reg.page.locator('#rCards .card').nth(1).locator('b').innerText());
    assert.equal(both, counted(mine.sales) + counted(other.sales));
    await reg.shot('archive-two-registers');
    // Nothing of the other register enters this one.
    await reg.tab('pos');
    await sell(reg);
    const stored = await reg.storedWhen((d) => d.sales.length === before.sales.length + 1);
    assert.ok(!stored.sales.some((s) => s.id.startsWith('b')));
    assert.deepEqual(reg.errors, []);
  });
});
