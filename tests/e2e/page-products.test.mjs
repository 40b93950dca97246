// The register page's products pane, settings pane, backup dialog and the choice at the very first
// start, as a seller uses them: the real program, the page in Chromium, "data.json" from the disk.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { waitFor } from './lib/harness.mjs';
import { Core, SIZES, closeBrowser, documentOf, focusIn, onRegister, product } from './lib/page.mjs';

after(closeBrowser);

const NOT_BACKUP = 'הקובץ לא נראה כמו קובץ גיבוי.';
const SAVED_BACKUP = 'קובץ הגיבוי נשמר בתיקייה "מסמכים\\Tavrelo".';
const NOON = new Date('2024-03-05T12:00:00+02:00').getTime();

const three = () => [
  product('a', 'קפה', 8, { cat: 'שתייה', stock: 40 }),
  product('b', 'תה', 5, { cat: 'שתייה', stock: 40 }),
  product('c', 'עוגה', 10, { cat: 'מאפים', stock: 40 }),
];

const sale = (id, items, extra = {}) => {
  const total = items.reduce((t, it) => t + it.price * it.qty, 0);
  return Core.sale({ id, ts: NOON - 3600000, items, total, given: total, method: 'cash', ...extra });
};

const row = (page, id) => page.locator(`#prods .prow[data-p="${id}"]`);
const field = (page, id, k) => row(page, id).locator(`[data-k="${k}"]`);

// Stops the page's timers where they stand.
async function stopTimers(page) {
  await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 1000);
}

// With the timers stopped: lets the tasks queued for now run, but not the typing delay of a save,
// so what reaches the disk then was saved at once.
const nextTask = (page) => page.clock.runFor(1);
// Lets the typing delay of a save run out.
const saveDelay = (page) => page.clock.runFor(300);

async function acceptTerms(page) {
  await page.locator('#agree').check();
  await page.locator('#startBtn').click();
}

test('first start of an empty register: the sample is saved at once; "📦 להוסיף מוצרים" opens an empty products pane', async () => {
  await onRegister({ accepted: false, clock: NOON }, async (reg) => {
    const { page } = reg;
    await stopTimers(page);
    await acceptTerms(page);
    await page.locator('#askDlg').waitFor();
    assert.equal(await page.locator('#askTitle').innerText(), 'להתחיל עם דוגמה?');
    assert.equal(await page.locator('#askAlt').innerText(), '📦 להוסיף מוצרים');
    await page.locator('#askYes').click();
    await nextTask(page);
    const d = await reg.storedWhen((x) => x.products.length > 0);
    assert.equal(d.products.length, 12);
    assert.equal(d.sales.length, 26);
    assert.deepEqual(d.settings, { name: 'דוכן לדוגמה', float: 200, stock: false, sound: true });
    assert.equal(Core.summary(d, Core.key(NOON), Core.key(NOON)).total, 473);
    assert.equal(await page.locator('#tiles .tile:not(#freeT)').count(), 12);
    assert.ok(JSON.parse(fs.readFileSync(path.join(reg.plim.configDir, 'prefs.json'), 'utf8')).accepted);
  });

  await onRegister({ accepted: false }, async (reg) => {
    const { page } = reg;
    await acceptTerms(page);
    await page.locator('#askAlt').click();
    assert.ok(await page.locator('.pane[data-p="pr"]').isVisible());
    assert.ok(await page.locator('input[name="tab"][value="pr"]').isChecked());
    assert.equal(await page.locator('#prods .prow').count(), 0);
    await page.locator('#pAdd').click();
    assert.equal((await reg.storedWhen((x) => x.products.length === 1)).sales.length, 0);
  });
});

test('a first start over a register that holds products or sales asks nothing and keeps them', async () => {
  const cases = [
    ['products only', documentOf({ products: three() })],
    ['sales only', documentOf({ sales: [sale('s1', [{ p: '', name: 'סכום חופשי', price: 12, qty: 1 }])] })],
  ];
  for (const [what, data] of cases) {
    await onRegister({ data, accepted: false, clock: NOON }, async (reg) => {
      const { page } = reg;
      const before = fs.readFileSync(reg.dataPath, 'utf8');
      await acceptTerms(page);
      await page.clock.runFor(2000);
      assert.ok(await page.locator('#askDlg').isHidden(), what);
      assert.ok(await page.locator('#about').isHidden(), what);
      assert.equal(fs.readFileSync(reg.dataPath, 'utf8'), before, what);
      assert.equal(await page.locator('#tiles .tile:not(#freeT)').count(), data.products.length, what);
    });
  }
});

test('adding to a list of three gives a new product at the palette colour of its place, its name selected', async () => {
  await onRegister({ data: documentOf({ products: three() }) }, async (reg) => {
    const { page } = reg;
    await reg.tab('pr');
    await page.locator('#pAdd').click();
    const rows = page.locator('#prods .prow');
    assert.equal(await rows.count(), 4);
    const last = rows.nth(3);
    const shown = {};
    for (const k of ['emoji', 'name', 'price', 'cat', 'color', 'stock']) shown[k] = await last.locator(`[data-k="${k}"]`).inputValue();
    assert.deepEqual(shown, { emoji: '🛍️', name: 'מוצר חדש', price: '0', cat: '', color: '#8a5bd8', stock: '' });
    assert.ok(await last.locator('[data-k="show"]').isChecked());
    const selected = await page.evaluate(() => {
      const el = document.activeElement;
      return { k: el.getAttribute('data-k'), row: el.closest('.prow') === document.querySelector('#prods .prow:last-child'), text: el.value.slice(el.selectionStart, el.selectionEnd) };
    });
    assert.deepEqual(selected, { k: 'name', row: true, text: 'מוצר חדש' });

    const d = await reg.storedWhen((x) => x.products.length === 4);
    const { id, ...rest } = d.products[3];
    assert.deepEqual(rest, { name: 'מוצר חדש', price: 0, emoji: '🛍️', color: '#8a5bd8', cat: '', stock: null, hide: false, code: '' });
    assert.ok(id && !['a', 'b', 'c'].includes(id));
    assert.equal(await last.getAttribute('data-p'), id);
    // Typing over the selection renames it.
    await page.keyboard.type('מאפה');
    assert.equal((await reg.storedWhen((x) => x.products[3].name === 'מאפה')).products.length, 4);
  });
});

test('live edits keep the document to the field rules while the fields show what was typed', async () => {
  // [field, typed, member, stored value]
  const cases = [
    ['price', '-5', 'price', 0],
    ['price', '12.345', 'price', 12.35],
    ['price', '', 'price', 0],
    ['stock', '7.6', 'stock', 8],
    ['stock', '', 'stock', null],
    ['stock', '-3', 'stock', -3],
    ['name', '', 'name', 'קפה'],
    ['name', '  קפה \u200f  שחור  ', 'name', 'קפה שחור'],
    ['cat', '  שתייה   חמה ', 'cat', 'שתייה חמה'],
    ['emoji', '☕', 'emoji', '☕'],
    ['color', '#123abc', 'color', '#123abc'],
  ];
  await onRegister({ data: documentOf({ products: three(), settings: { stock: true } }), clock: NOON }, async (reg) => {
    const { page } = reg;
    await reg.tab('pr');
    await stopTimers(page);
    for (const [k, typed, member, value] of cases) {
      await field(page, 'a', k).fill(typed);
      await saveDelay(page);
      const d = await reg.storedWhen((x) => Object.is(x.products[0][member], value) || JSON.stringify(x.products[0][member]) === JSON.stringify(value));
      assert.deepEqual(d.products.slice(1), three().slice(1), `${k} "${typed}" touched another product`);
      assert.equal(await field(page, 'a', k).inputValue(), typed, `${k} shows what was typed`);
    }
    // The sales screen shows the edits when it is next drawn.
    await reg.tab('pos');
    assert.equal(await page.locator('#tiles .tile[data-p="a"] .nm').innerText(), 'קפה שחור');
    assert.equal(await page.locator('#tiles .tile[data-p="a"] .em').innerText(), '☕');
    // Once the pane is drawn again, a field shows what the document holds, also where the rules
    // made of the text typed the value that it held before.
    await reg.tab('pr');
    await field(page, 'a', 'name').fill('  קפה  שחור ');
    await field(page, 'a', 'price').fill('-1');
    await reg.tab('pos');
    await reg.tab('pr');
    assert.deepEqual([await field(page, 'a', 'name').inputValue(), await field(page, 'a', 'price').inputValue()], ['קפה שחור', '0']);
  });
});

test('a burst of typing makes one save, 300 ms after the last key', async () => {
  await onRegister({ data: documentOf({ products: three() }), clock: NOON }, async (reg) => {
    const { page } = reg;
    await reg.tab('pr');
    await stopTimers(page);
    const posts = [];
    page.on('request', (r) => { if (r.url().endsWith('/api/data')) posts.push(r.postData()); });
    await field(page, 'b', 'name').fill('');
    await field(page, 'b', 'name').pressSequentially('תה ירוק');
    await page.clock.runFor(299);
    assert.equal(posts.length, 0);
    await page.clock.runFor(1);
    const d = await reg.storedWhen((x) => x.products[1].name === 'תה ירוק');
    assert.equal(posts.length, 1);
    assert.equal(d.products.length, 3);
  });
});

test('a product off the sales screen stays in the list, the chips and the reports; deleting keeps its sales', async () => {
  const data = documentOf({
    products: three(),
    sales: [sale('s1', [{ p: 'c', name: 'עוגה', price: 10, qty: 2 }])],
  });
  await onRegister({ data, clock: NOON }, async (reg) => {
    const { page } = reg;
    await reg.tab('pr');
    await field(page, 'c', 'show').uncheck();
    assert.equal((await reg.storedWhen((x) => x.products[2].hide)).products.length, 3);
    await reg.tab('pos');
    assert.deepEqual(await page.locator('#tiles .tile').evaluateAll((ts) => ts.map((t) => t.getAttribute('data-p') ?? t.id)), ['a', 'b', 'freeT']);
    assert.deepEqual(await page.locator('#cats .chip').allInnerTexts(), ['הכל', 'שתייה', 'מאפים']);
    await reg.tab('pr');
    assert.equal(await page.locator('#prods .prow').count(), 3);
    assert.equal(await field(page, 'c', 'show').isChecked(), false);

    await row(page, 'b').locator('[data-x]').click();
    assert.deepEqual(await page.locator('#prods .prow').evaluateAll((rs) => rs.map((r) => r.getAttribute('data-p'))), ['a', 'c']);
    const d = await reg.storedWhen((x) => x.products.length === 2);
    assert.deepEqual(d.products.map((p) => p.id), ['a', 'c']);
    await row(page, 'c').locator('[data-x]').click();
    await reg.storedWhen((x) => x.products.length === 1);
    await reg.tab('rep');
    assert.equal(await page.locator('#rProd').innerText(), 'עוגה\t2\t20 ₪');
  });
});

test('editing or deleting a product whose id another shares touches only that row', async () => {
  const twins = [product('d', 'אחד', 1), product('d', 'שניים', 2), product('e', 'שלושה', 3)];
  await onRegister({ data: documentOf({ products: twins }) }, async (reg) => {
    const { page } = reg;
    await reg.tab('pr');
    await page.locator('#prods .prow').nth(1).locator('[data-k="price"]').fill('7');
    assert.deepEqual((await reg.storedWhen((x) => x.products[1].price === 7)).products.map((p) => p.price), [1, 7, 3]);
    await page.locator('#prods .prow').nth(1).locator('[data-x]').click();
    assert.deepEqual((await reg.storedWhen((x) => x.products.length === 2)).products.map((p) => p.name), ['אחד', 'שלושה']);
    assert.deepEqual(await page.locator('#prods [data-k="name"]').evaluateAll((fs) => fs.map((f) => f.value)), ['אחד', 'שלושה']);
  });
});

test('with stock off the stock column is invisible but keeps its place', async () => {
  await onRegister({ data: documentOf({ products: three() }) }, async (reg) => {
    const { page } = reg;
    const layout = async () => ({
      head: await page.locator('#stH').evaluate((e) => getComputedStyle(e).visibility),
      field: await field(page, 'a', 'stock').evaluate((e) => getComputedStyle(e).visibility),
      stockBox: await field(page, 'a', 'stock').boundingBox(),
      showBox: await field(page, 'a', 'show').boundingBox(),
      nameBox: await field(page, 'a', 'name').boundingBox(),
    });
    await reg.tab('pr');
    const off = await layout();
    await reg.tab('set');
    await page.locator('#sStock').check();
    await reg.tab('pr');
    const on = await layout();
    assert.deepEqual([off.head, off.field, on.head, on.field], ['hidden', 'hidden', 'visible', 'visible']);
    assert.equal(await field(page, 'a', 'stock').inputValue(), '40');
    assert.ok(off.stockBox.width > 50);
    assert.deepEqual(off.stockBox, on.stockBox);
    assert.deepEqual(off.showBox, on.showBox);
    assert.deepEqual(off.nameBox, on.nameBox);
  });
});

test('the 400th product can be added, the 401st is refused with a message', async () => {
  const products = Array.from({ length: 399 }, (_, i) => product(`p${i}`, `מוצר ${i}`, i));
  await onRegister({ data: documentOf({ products }), clock: NOON }, async (reg) => {
    const { page } = reg;
    await reg.tab('pr');
    await page.locator('#pAdd').click();
    await reg.storedWhen((x) => x.products.length === 400);
    await stopTimers(page);
    await page.locator('#pAdd').click();
    assert.match(await reg.toast(), /400/);
    assert.ok(await page.locator('#toast').evaluate((e) => e.classList.contains('bad')));
    assert.deepEqual(await page.locator('#prods .prow').evaluateAll((rs) => rs.map((r) => r.getAttribute('data-p'))),
      reg.stored().products.map((p) => p.id), 'every row, in the list\'s order');
    // A save it set going would be sent by the end of the typing delay.
    await saveDelay(page);
    await reg.settled();
    assert.equal(reg.stored().products.length, 400);
  });
});

test('settings: the float shows empty at 0, and every field and checkbox saves', async () => {
  const products = three();
  await onRegister({ data: documentOf({ products, settings: { sound: true } }), clock: NOON }, async (reg) => {
    const { page } = reg;
    await reg.tab('set');
    await stopTimers(page);
    assert.deepEqual(
      [await page.locator('#sName').inputValue(), await page.locator('#sFloat').inputValue(), await page.locator('#sStock').isChecked(), await page.locator('#sSound').isChecked()],
      ['', '', false, true]
    );
    // [action, the settings stored after it]
    const steps = [
      [() => page.locator('#sName').fill('  הדוכן   של\tרוני '), { name: 'הדוכן של רוני' }],
      [() => page.locator('#sFloat').fill('150.5'), { float: 150.5 }],
      [() => page.locator('#sFloat').fill('-20'), { float: 0 }],
      [() => page.locator('#sFloat').fill('200'), { float: 200 }],
      [() => page.locator('#sStock').check(), { stock: true }],
      [() => page.locator('#sSound').uncheck(), { sound: false }],
    ];
    let want = { name: '', float: 0, stock: false, sound: true };
    for (const [act, change] of steps) {
      await act();
      await saveDelay(page);
      want = { ...want, ...change };
      await reg.storedWhen((x) => JSON.stringify(x.settings) === JSON.stringify(want));
    }
    // Stock tracking decides what shows, never a count.
    assert.deepEqual(reg.stored().products, products);
    await page.reload();
    await page.locator('#sName').waitFor({ state: 'attached' });
    await reg.tab('set');
    await waitFor(async () => (await page.locator('#sFloat').inputValue()) === '200');
    assert.equal(await page.locator('#sName').inputValue(), 'הדוכן של רוני');
    assert.deepEqual([await page.locator('#sStock').isChecked(), await page.locator('#sSound').isChecked()], [true, false]);
  });
});

test('a backup file lands in the output folder with the message and its folder button', async () => {
  const data = documentOf({ products: three(), sales: [sale('s1', [{ p: 'a', name: 'קפה', price: 8, qty: 1 }])], settings: { name: 'דוכן' } });
  await onRegister({ data }, async (reg) => {
    const { page } = reg;
    await page.locator('#bkBtn').click();
    assert.equal(await page.locator('#bkT').innerText(), '🛟 גיבוי');
    await page.locator('#bkSave').click();
    await waitFor(async () => (await reg.toast()) === SAVED_BACKUP);
    const file = path.join(reg.plim.outputDir, 'גיבוי קופה.plim');
    assert.deepEqual(JSON.parse(fs.readFileSync(file, 'utf8')), Core.normalize(data));
    assert.ok(await page.locator('#bkDlg').isVisible(), 'the dialog stays open');
    await page.locator('#toastBtns button', { hasText: '📁 לתיקייה' }).click();
    await waitFor(() => reg.plim.calls('xdg-open').some((c) => c.args[0] === reg.plim.outputDir));
    // A second backup never overwrites the first.
    await page.locator('#bkSave').click();
    await waitFor(() => fs.readdirSync(reg.plim.outputDir).length === 2);

    // The file it wrote brings the sales back after a wipe.
    await page.locator('#bkWipe').click();
    await page.locator('#askYes').click();
    await reg.storedWhen((x) => x.sales.length === 0);
    await chooseBackup(page, fs.readFileSync(file, 'utf8'), 'גיבוי קופה.plim');
    await page.locator('#askDlg').waitFor();
    assert.equal(await page.locator('#askText').innerText(), 'יש בו 3 מוצרים ו-1 מכירות. מה שיש עכשיו יוחלף.');
    await page.locator('#askYes').click();
    assert.deepEqual(await reg.storedWhen((x) => x.sales.length === 1), Core.normalize(data));
  });
});

// Opens the backup dialog and restores the given file text through the file chooser.
async function chooseBackup(page, text, name = 'גיבוי.plim') {
  if (await page.locator('#bkDlg').isHidden()) await page.locator('#bkBtn').click();
  const chooser = page.waitForEvent('filechooser');
  await page.locator('#bkOpen').click();
  await (await chooser).setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
}

test('restoring asks with the counts the file will give; a file that is not JSON, or a cancelled restore, changes nothing', async () => {
  const many = documentOf({ products: Array.from({ length: 500 }, (_, i) => product(`q${i}`, `פריט ${i}`, 1)), sales: [sale('s9', [])] });
  // [file text, counts asked with, the document restored]
  const cases = [
    [JSON.stringify(many), [400, 1], (d) => d.products.length === 400 && d.products[399].id === 'q399' && d.sales.length === 1],
    ['7', [0, 0], (d) => JSON.stringify(d) === JSON.stringify(Core.blank())],
    ['\ufeff{"products":[{"name":"א"}],"sales":[{}, {}],"extra":1}', [1, 2], (d) => d.products[0]?.name === 'א' && !('extra' in d)],
  ];
  await onRegister({ data: documentOf({ products: three(), settings: { name: 'לפני' } }), clock: NOON }, async (reg) => {
    const { page } = reg;
    await reg.tab('pr');
    const before = fs.readFileSync(reg.dataPath, 'utf8');
    // The same file twice: the chooser is emptied each time, so the second choice counts too.
    for (let i = 0; i < 2; i++) {
      await chooseBackup(page, '{"products": [', 'שבור.json');
      await waitFor(async () => (await reg.toast()) === NOT_BACKUP);
      assert.ok(await page.locator('#toast').evaluate((e) => e.classList.contains('bad')));
      assert.ok(await page.locator('#askDlg').isHidden());
      await page.locator('#toastX').click();
    }
    await chooseBackup(page, '{}', 'ריק.plim');
    await page.locator('#askDlg').waitFor();
    await stopTimers(page);
    await page.locator('#askDlg [data-close="askDlg"].btn').click();
    assert.ok(await page.locator('#bkDlg').isVisible());
    // A save it set going would be sent by the end of the typing delay.
    await saveDelay(page);
    await reg.settled();
    assert.equal(fs.readFileSync(reg.dataPath, 'utf8'), before);
    await page.clock.resume();

    for (const [text, [np, ns], restored] of cases) {
      await chooseBackup(page, text);
      await page.locator('#askDlg').waitFor();
      assert.equal(await page.locator('#askTitle').innerText(), 'לחזור לגיבוי?');
      assert.equal(await page.locator('#askText').innerText(), `יש בו ${np} מוצרים ו-${ns} מכירות. מה שיש עכשיו יוחלף.`);
      assert.equal(await page.locator('#askYes').innerText(), '📥 שחזור');
      await page.locator('#askYes').click();
      const d = await reg.storedWhen(restored);
      assert.ok(await page.locator('#bkDlg').isHidden());
      assert.equal(await page.locator('#prods .prow').count(), d.products.length, 'the pane is redrawn');
    }
  });
});

test('a restore reaches the disk even when the window is closed right after it', async () => {
  const backup = documentOf({ products: [product('r', 'משוחזר', 3)], settings: { name: 'מהגיבוי' } });
  await onRegister({ data: documentOf({ products: three() }) }, async (reg) => {
    const { page } = reg;
    await chooseBackup(page, JSON.stringify(backup));
    await page.locator('#askYes').click();
    await page.close({ runBeforeUnload: true });
    const d = await reg.storedWhen((x) => x.settings.name === 'מהגיבוי');
    assert.deepEqual(d.products.map((p) => p.name), ['משוחזר']);
  });
});

test('wiping the sales keeps products, settings and stock, and is saved at once', async () => {
  const products = three();
  const settings = { name: 'דוכן', float: 100, stock: true, sound: false };
  const data = documentOf({ products, settings, sales: [sale('s1', [{ p: 'a', name: 'קפה', price: 8, qty: 3 }]), sale('s2', [], { void: true })] });
  await onRegister({ data, clock: NOON }, async (reg) => {
    const { page } = reg;
    await stopTimers(page);
    await page.locator('#bkBtn').click();
    await page.locator('#bkWipe').click();
    assert.equal(await page.locator('#askTitle').innerText(), 'למחוק את כל המכירות?');
    assert.equal(await page.locator('#askText').innerText(), 'המוצרים נשארים. כל המכירות והדוחות יימחקו. כדאי לשמור קודם קובץ גיבוי.');
    await page.locator('#askYes', { hasText: '🧹 מחיקה' }).click();
    await nextTask(page);
    const d = await reg.storedWhen((x) => x.sales.length === 0);
    assert.deepEqual(d, { products, sales: [], settings });
    assert.ok(await page.locator('#bkDlg').isHidden());
    assert.equal(await page.locator('#tdN').innerText(), '0 מכירות');
    await reg.tab('rep');
    assert.equal(await page.locator('#rSales').innerText(), 'אין מכירות.');
  });
});

// Each fits a category (30 characters); `__ran` is what either would set if it ran.
const MARKUP = ['<img src=x onerror=__ran=1>', '</script><b onclick=__ran=1>'];

test('markup in names and categories shows as text in the products table, the suggestions and the tiles', async () => {
  const products = [
    product('m1', MARKUP[0], 1, { cat: MARKUP[1], emoji: '<i>' }),
    product('m2', MARKUP[1], 2, { cat: MARKUP[0] }),
  ];
  await onRegister({ data: documentOf({ products }) }, async (reg) => {
    const { page } = reg;
    assert.deepEqual(await page.locator('#tiles .nm').allInnerTexts(), [MARKUP[0], MARKUP[1], 'סכום חופשי']);
    assert.deepEqual(await page.locator('#cats .chip').allInnerTexts(), ['הכל', MARKUP[1], MARKUP[0]]);
    await reg.tab('pr');
    assert.equal(await field(page, 'm1', 'name').inputValue(), MARKUP[0]);
    assert.equal(await field(page, 'm1', 'cat').inputValue(), MARKUP[1]);
    assert.equal(await field(page, 'm1', 'emoji').inputValue(), '<i>');
    assert.deepEqual(await page.locator('#catl option').evaluateAll((os) => os.map((o) => o.value)), [MARKUP[1], MARKUP[0]]);
    await field(page, 'm2', 'name').fill(MARKUP[0] + '!');
    await page.locator('#pAdd').click();
    await reg.tab('pos');
    assert.equal(await page.locator('[onerror], [onclick], i').count(), 0);
    assert.equal(await page.evaluate(() => window.__ran), undefined);
  });
});

// The products pane with long Hebrew names and stock on, the settings pane and the backup dialog.
test('screenshots of the products and settings panes and the backup dialog', async () => {
  const long = ['מארז עוגיות חמאה ביתיות עם שוקולד צ׳יפס', 'לימונדה טבעית סחוטה במקום עם נענע', 'כריך טונה עם ביצה קשה וירקות', 'פרוסת עוגת גבינה', 'קפה'];
  const products = Core.sample().products.map((p, i) => ({ ...p, name: long[i % long.length].slice(0, 40), stock: i % 4 === 3 ? null : 40 - i * 3 }));
  products[2].hide = true;
  await onRegister({ data: documentOf({ products, settings: { name: 'הדוכן של רוני בשוק הכרמל', float: 250, stock: true, sound: true } }) }, async (reg) => {
    const { page } = reg;
    for (const size of [SIZES.wide, SIZES.small]) {
      await page.setViewportSize(size);
      await reg.tab('pr');
      const name = field(page, products[0].id, 'name');
      const box = await name.boundingBox();
      assert.ok(box.width > 150, `the name field is ${box.width} px wide`);
      await reg.shot('products');
      await reg.tab('set');
      await reg.shot('settings');
      await page.locator('#bkBtn').click();
      await focusIn(page, '#bkDlg');
      await reg.shot('backup');
      const buttons = await page.locator('#bkDlg .foot .btn').evaluateAll((bs) => bs.map((b) => b.scrollWidth <= b.clientWidth));
      assert.deepEqual(buttons, [true, true, true], 'no backup button is cut off');
      await page.keyboard.press('Escape');
    }
  });
});
