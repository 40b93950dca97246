// Saves that fail, on the real program: the sales wait in the draft and come back at the next
// start, once each; a failed save is tried again while the window is open, under a lasting mark in
// the header; and the message says what went wrong.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { closeBrowser, documentOf, homeWith, onRegister, product, refusal, SIZES } from './lib/page.mjs';
import { waitFor } from './lib/harness.mjs';

after(closeBrowser);

const STALL = documentOf({
  products: [product('c', 'קפה', 8, { stock: 20 }), product('t', 'תה', 5, { stock: 20 })],
  settings: { stock: true },
});
const AT = new Date(2024, 2, 5, 14, 5).getTime();
const NOT_SAVED = '⚠️ לא נשמר — מנסים שוב';

const sell = async (page, ids) => {
  for (const id of ids) await page.locator(`#tiles [data-p="${id}"]`).click();
  await page.locator('.paygrid [data-m="card"]').click();
};

const draftOf = (reg) => JSON.parse(fs.readFileSync(path.join(reg.plim.configDir, 'draft.json'), 'utf8'));

// The program's refusal of a save that it could not write.
const REFUSED = refusal('POST /api/data', 400, 'השמירה לא הצליחה');

// "data.json" becomes a folder, which no save can replace (so the page may see its saves
// refused); `mend` puts the file back as it was.
function breakData(reg) {
  reg.allow(REFUSED);
  const file = reg.dataPath;
  const kept = fs.readFileSync(file);
  fs.rmSync(file);
  fs.mkdirSync(file);
  return function mend() {
    fs.rmSync(file, { recursive: true });
    fs.writeFileSync(file, kept);
  };
}

// Every save the page sends, as the times of their requests.
function countSaves(page) {
  const saves = [];
  page.on('request', (r) => { if (new URL(r.url()).pathname === '/api/data') saves.push(r); });
  return saves;
}

test('sales made while saves fail come back at the next start, once each, with their stock', async () => {
  const dirs = homeWith({ data: STALL });
  let mend;
  await onRegister({ dirs }, async (reg) => {
    mend = breakData(reg);
    await sell(reg.page, ['c']);
    await reg.page.locator('#unsaved').waitFor();
    await sell(reg.page, ['t', 'c']);
    await sell(reg.page, ['c']);
    await waitFor(() => draftOf(reg).sales.length === 3);
    await reg.page.close({ runBeforeUnload: true });
  });
  mend();

  await onRegister({ dirs }, async (reg) => {
    let d = await reg.storedWhen((x) => x.sales.length > 0);
    assert.deepEqual(d.sales.map((s) => s.items.map((i) => `${i.p}×${i.qty}`).join()), ['c×1', 't×1,c×1', 'c×1']);
    assert.deepEqual([d.products[0].stock, d.products[1].stock], [17, 19]);
    assert.equal(await reg.page.locator('#last .lrow').count(), 3);
    await waitFor(() => draftOf(reg).sales.length === 0);
    assert.ok(await reg.page.locator('#unsaved').isHidden());

    // A start that finds them both in the document and in the draft counts them once.
    fs.writeFileSync(path.join(reg.plim.configDir, 'draft.json'), JSON.stringify({ version: 1, sales: d.sales }));
    await reg.page.reload();
    await reg.page.locator('#last .lrow').nth(2).waitFor();
    // Done with the draft once the page has written it again without them.
    await waitFor(() => draftOf(reg).sales.length === 0);
    d = reg.stored();
    assert.deepEqual([d.sales.length, d.products[0].stock, d.products[1].stock], [3, 17, 19]);
    assert.deepEqual(reg.errors, []);
  });
});

test('a void and a restore that no save held come back too, and so does a sale of a window closed at once', async () => {
  const sold = { id: 's1', ts: AT - 60000, day: '2024-03-05', items: [{ p: 't', name: 'תה', price: 5, qty: 4 }], disc: 0, total: 20, method: 'cash', given: 20, note: '', void: false };
  const other = { ...sold, id: 's2', items: [{ p: 'c', name: 'קפה', price: 8, qty: 2 }], total: 16, given: 16, void: true };
  const dirs = homeWith({ data: { ...STALL, sales: [sold, other], products: [{ ...STALL.products[0], stock: 20 }, { ...STALL.products[1], stock: 16 }] } });
  let mend;
  await onRegister({ dirs, clock: AT }, async (reg) => {
    mend = breakData(reg);
    await reg.page.locator('#last [data-v="s1"]').click();
    await reg.page.locator('#askYes').click();
    await reg.page.locator('#last [data-v="s2"]').click();
    await waitFor(() => draftOf(reg).sales.length === 2);
    // Closed in the same moment as the sale: the draft goes as the window goes.
    await sell(reg.page, ['c']);
    await reg.page.close({ runBeforeUnload: true });
    await waitFor(() => draftOf(reg).sales.length === 3);
  });
  mend();

  await onRegister({ dirs, clock: AT }, async (reg) => {
    const d = await reg.storedWhen((x) => x.sales[0].void);
    assert.deepEqual(d.sales.map((s) => [s.id, s.void]).slice(0, 2), [['s1', true], ['s2', false]]);
    assert.equal(d.sales.length, 3);
    assert.deepEqual([d.products[0].stock, d.products[1].stock], [17, 20], 'the void gave 4 teas back, the restore and the sale took 3 coffees');
    assert.deepEqual(reg.errors, []);
  });
});

test('a failed save is tried again after 2, 5 and 15 s, then every 30 s, and at once on the next change', async () => {
  await onRegister({ data: STALL, clock: AT }, async (reg) => {
    const { page } = reg;
    const saves = countSaves(page);
    const mend = breakData(reg);
    await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 1000);
    await sell(page, ['c']);
    await page.clock.runFor(1);
    await page.locator('#unsaved').waitFor();
    await saves[0].response();
    await reg.settled();
    assert.equal(await page.locator('#unsaved').innerText(), NOT_SAVED);
    assert.match(await reg.toast(), /^השמירה לא הצליחה: התוכנה לא הצליחה לשמור/);
    assert.equal(saves.length, 1);

    // [ms to run, saves sent by then]
    for (const [ms, n] of [[1990, 1], [10, 2], [4990, 2], [10, 3], [14990, 3], [10, 4], [29990, 4], [10, 5], [30000, 6]]) {
      await page.clock.runFor(ms);
      await waitFor(() => saves.length >= n);
      // The refusal is in, and the page has set its next try, before the clock moves on.
      await saves[n - 1].response();
      await reg.settled();
      assert.equal(saves.length, n, `after ${ms} ms more`);
    }
    // The toast has long gone; the mark stays, and a click on it tells the story again.
    await page.clock.runFor(1);
    assert.equal(await reg.toast(), null);
    assert.equal(await page.locator('#unsaved').innerText(), NOT_SAVED);
    await page.locator('#unsaved').click();
    assert.match(await reg.toast(), /^השמירה לא הצליחה/);
    for (const size of [SIZES.small, SIZES.wide]) {
      await page.setViewportSize(size);
      await reg.shot('unsaved-mark');
    }

    // The next change tries at once, without waiting for the 30 s.
    await sell(page, ['t']);
    await page.clock.runFor(1);
    await waitFor(() => saves.length === 7);

    await saves[6].response();
    await reg.settled();
    mend();
    await page.clock.runFor(30000);
    const d = await reg.storedWhen((x) => x.sales.length === 2);
    assert.deepEqual([d.products[0].stock, d.products[1].stock], [19, 19]);
    await page.locator('#unsaved').waitFor({ state: 'hidden' });
    assert.equal(await reg.toast(), '✓ נשמר. כל המכירות בקובץ.');
    // Saved: no more tries.
    await page.clock.runFor(120000);
    await reg.settled();
    assert.equal(saves.length, 8);
    assert.deepEqual(reg.errors, []);
  });
});

test('the message says what went wrong: no answer, or a refusal', async () => {
  const cases = [
    // [what fails, the message's start, how the failed save shows in the page, allowed]
    ['no answer', /^השמירה לא הצליחה: התוכנה לא עונה\. לא סוגרים את החלון הזה/, (r) => r.abort('connectionrefused'),
      /^request POST \/api\/data: net::ERR_CONNECTION_REFUSED$/],
    ['refused', /^השמירה לא הצליחה: התוכנה לא הצליחה לשמור את השינויים בקובץ\. .*קובץ גיבוי/,
      (r) => r.fulfill({ status: 400, contentType: 'application/json', body: '{"error":"המידע שנשלח לא תקין"}' }),
      /^request POST \/api\/data: 400\b/],
  ];
  for (const [name, message, handler, failed] of cases) {
    await onRegister({ data: STALL, route: { url: '**/api/data', handler }, allow: [failed] }, async (reg) => {
      await sell(reg.page, ['c']);
      await reg.page.locator('#toast.bad').waitFor();
      assert.match(await reg.toast(), message, name);
      assert.equal(await reg.page.locator('#unsaved').innerText(), NOT_SAVED, name);
    });
  }
});

// Over the program's cap on a request body (40 MiB) the document is not sent at all; the sale
// waits in the draft, and the message says why.
test('a register too large for one save says so, sends nothing, and keeps the sale in the draft', async () => {
  const name = 'מוצר עם שם ארוך מאוד כדי שכל שורה במכירה תתפוס הרבה מקום ';
  const items = Array.from({ length: 14 }, () => ({ p: 'c', name, price: 8, qty: 1 }));
  const sales = Array.from({ length: 22000 }, (_, i) => ({
    id: `s${i}`, ts: AT - 86400000 - i, day: '2024-03-04', items, disc: 0, total: 112, method: 'cash', given: 112, note: '', void: false,
  })).reverse();
  const data = JSON.stringify({ ...STALL, sales });
  assert.ok(Buffer.byteLength(data) > 40 * 1024 * 1024);
  await onRegister({ data, clock: AT }, async (reg) => {
    const { page } = reg;
    const saves = countSaves(page);
    await page.locator('#tiles .tile').first().waitFor();
    await sell(page, ['t']);
    await page.locator('#toast.bad').waitFor();
    assert.match(await reg.toast(), /^השמירה לא הצליחה: הקופה גדולה מדי לשמירה אחת \(יותר מ-40 MB\)\. המכירות החדשות נשמרות/);
    assert.equal(await page.locator('#unsaved').innerText(), '⚠️ לא נשמר — הקופה גדולה מדי');
    await waitFor(() => draftOf(reg).sales.length === 1);
    await page.clock.runFor(60000);
    assert.equal(saves.length, 0, 'nothing sent that the program would refuse');
    assert.equal(reg.stored().sales.length, 22000);
    assert.deepEqual(reg.errors, []);
  });
});
