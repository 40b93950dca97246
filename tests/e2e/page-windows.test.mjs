// Two windows on one register: one works it, the other shows a notice and saves nothing, until
// "לעבוד כאן" hands the register over. Whatever each window did is on the disk once, and the two
// fall quiet.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { onRegister, closeBrowser, documentOf, product, SIZES, SHOTS } from './lib/page.mjs';
import { waitFor } from './lib/harness.mjs';
import { faultEnv } from './lib/faults.mjs';

after(closeBrowser);

const STALL = () => documentOf({
  products: [product('c', 'קפה', 8, { stock: 20 }), product('t', 'תה', 5, { stock: 20 })],
  settings: { stock: true },
});

// 14:05 on a weekday, local time: the windows' clock, so that a test can let their time run on.
const AT = new Date(2024, 2, 5, 14, 5).getTime();

// The register with its first window, counting every save either window sends; `body` gets the
// register and that window, and nothing may be thrown in either page.
async function onTwoWindows(body) {
  await onRegister({ data: STALL(), clock: AT }, async (reg) => {
    reg.saves = [];
    reg.context.on('request', (r) => { if (new URL(r.url()).pathname === '/api/data') reg.saves.push(Date.now()); });
    await working(reg.page);
    await body(reg, reg.page);
    assert.deepEqual(reg.errors, [], 'errors thrown in the pages');
  });
}

const notice = (page) => page.locator('#elsewhere');

// A window works the register once its notice is gone and the stored register is drawn: the
// notice goes as the lock comes, and the free amount's tile is there before the register is read.
async function working(page) {
  await page.locator('#tiles .tile:not(#freeT)').first().waitFor();
  await notice(page).waitFor({ state: 'hidden' });
}

// A second window on the same register: it waits.
async function another(reg) {
  const page = await reg.context.newPage();
  await page.goto(`http://${reg.plim.addr}/`);
  await notice(page).waitFor();
  return page;
}

// "לעבוד כאן" in `to`: `from` saves what it has, lets go and shows the notice.
// The seller clicks in `to`, which comes to the front as a window does (a page behind gets no
// animation frames, and clicks wait for them).
async function takeOver(to, from) {
  await to.bringToFront();
  await to.locator('#workHere').click();
  await working(to);
  await notice(from).waitFor();
}

const sell = async (page, ids, method = 'card') => {
  for (const id of ids) await page.locator(`#tiles [data-p="${id}"]`).click();
  await page.locator(`.paygrid [data-m="${method}"]`).click();
};

// No more than one save in the 3 s after the last change: the windows' clocks run 3 s on, and
// what they sent meanwhile is answered.
async function fallsQuiet(reg) {
  const from = reg.saves.length;
  await reg.context.clock.runFor(3000);
  await reg.settled(...reg.context.pages());
  assert.ok(reg.saves.length - from <= 1, `${reg.saves.length - from} saves after the last change`);
}

// Both windows closed, the working one as a seller closes it: what the disk holds then. What a
// window sends as it goes is out of the test's sight once it has gone, so the working one is
// told first that it goes, and what it sends then is answered before it closes.
async function closeBoth(reg, working, waiting) {
  await waiting.close();
  await working.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false })));
  await reg.settled(working);
  await working.close({ runBeforeUnload: true });
  return reg.stored();
}

const draftOf = (reg) => {
  const file = path.join(reg.plim.configDir, 'draft.json');
  return fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : { cart: [], waiting: [], sales: [] };
};

test('a sale in one window and a product edit in the other are both kept, in either order', () => onTwoWindows(async (reg, one) => {
  await sell(one, ['c']);
  await reg.storedWhen((d) => d.sales.length === 1);
  const two = await another(reg);
  await takeOver(two, one);
  await two.locator('.tabs label:has(input[value="pr"])').click();
  await two.locator('.prow[data-p="t"] [data-k="name"]').fill('תה ירוק');
  let d = await reg.storedWhen((x) => x.products[1].name === 'תה ירוק');
  assert.equal(d.sales.length, 1, 'the edit kept the sale');
  assert.equal(d.products[0].stock, 19);

  // The edit still waiting to be saved when the first window takes the register back and sells.
  await two.locator('.prow[data-p="c"] [data-k="price"]').fill('9');
  await takeOver(one, two);
  await sell(one, ['t', 't', 't'], 'app');
  d = await reg.storedWhen((x) => x.sales.length === 2);
  await fallsQuiet(reg);
  d = reg.stored();
  assert.deepEqual([d.sales.length, d.products[0].price, d.products[1].name, d.products[1].stock], [2, 9, 'תה ירוק', 17]);

  // The first window shows what the second one saved.
  await one.locator('.tabs label:has(input[value="pr"])').click();
  assert.equal(await one.locator('.prow[data-p="t"] [data-k="name"]').inputValue(), 'תה ירוק');
}));

test('a void in the other window stays voided, and its stock given back, after both are closed', () => onTwoWindows(async (reg, one) => {
  await sell(one, ['c', 'c']);
  const sold = await reg.storedWhen((d) => d.sales.length === 1 && d.products[0].stock === 18);
  const two = await another(reg);
  // The window that waits saves nothing, and its keys reach nothing behind the notice.
  await two.keyboard.press('F3');
  await takeOver(two, one);
  await two.locator(`#last [data-v="${sold.sales[0].id}"]`).click();
  await two.locator('#askYes').click();
  await reg.storedWhen((d) => d.sales[0].void === true && d.products[0].stock === 20);
  await fallsQuiet(reg);

  // The first window, back at work, shows the sale voided: it read the register afresh.
  await takeOver(one, two);
  await one.locator('#last .lrow.v').waitFor();
  // The tiles are drawn again as the register comes: the count is read once one shows.
  const badge = one.locator('#tiles [data-p="c"] .badge');
  await waitFor(async () => /\d/.test(await badge.innerText()));
  assert.equal(await badge.innerText(), '20');
  const d = await closeBoth(reg, one, two);
  assert.deepEqual([d.sales.length, d.sales[0].void, d.products[0].stock], [1, true, 20]);
}));

test('a wipe and a restore in one window are not undone by what the other sold before', () => onTwoWindows(async (reg, one) => {
  const two = await another(reg);
  await takeOver(two, one);
  await sell(two, ['t', 't', 't']);
  await reg.storedWhen((d) => d.sales.length === 1 && d.products[1].stock === 17);

  await takeOver(one, two);
  await one.locator('#bkBtn').click();
  await one.locator('#bkWipe').click();
  await one.locator('#askYes').click();
  await reg.storedWhen((d) => d.sales.length === 0);
  await fallsQuiet(reg);
  let d = reg.stored();
  assert.deepEqual([d.sales.length, d.products[1].stock], [0, 17], 'the wipe keeps the stock as it stands');
  assert.deepEqual(draftOf(reg).sales, [], 'no sale waits to come back');

  // A sale in the other window, then a backup with no sales restored in the first one.
  await takeOver(two, one);
  assert.equal(await two.locator('#last .lrow').count(), 0, 'the other window shows the wipe');
  await sell(two, ['c']);
  await reg.storedWhen((d) => d.sales.length === 1 && d.products[0].stock === 19);
  await takeOver(one, two);
  await one.locator('#bkBtn').click();
  const chooser = one.waitForEvent('filechooser');
  await one.locator('#bkOpen').click();
  await (await chooser).setFiles({ name: 'גיבוי.plim', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(STALL())) });
  await one.locator('#askYes').click();
  await reg.storedWhen((x) => x.sales.length === 0 && x.products[0].stock === 20);
  await fallsQuiet(reg);
  d = await closeBoth(reg, one, two);
  assert.deepEqual([d.sales.length, d.products[0].stock, d.products[1].stock], [0, 20, 20]);
}));

test('the open cart and the waiting carts move with the register, and a cart is paid once', () => onTwoWindows(async (reg, one) => {
  await one.locator('#tiles [data-p="t"]').click();
  await one.locator('#waitBtn').click();
  await one.locator('#tiles [data-p="c"]').click();
  await one.locator('#tiles [data-p="c"]').click();
  await waitFor(() => draftOf(reg).cart.length === 1 && draftOf(reg).waiting.length === 1);

  const two = await another(reg);
  assert.equal(await two.locator('#items .ci').count(), 0, 'a window that waits starts with no cart');
  for (const size of [SIZES.small, SIZES.wide]) {
    await two.setViewportSize(size);
    fs.mkdirSync(SHOTS, { recursive: true });
    await two.screenshot({ path: path.join(SHOTS, `windows-elsewhere-${size.width}x${size.height}.png`) });
  }
  await takeOver(two, one);
  await two.locator('#items .ci').first().waitFor();
  assert.equal(await two.locator('#items .qty b').innerText(), '2');
  assert.equal(await two.locator('#waits .wchip').count(), 1);
  await sell(two, []);
  await reg.storedWhen((d) => d.sales.length === 1);
  await waitFor(() => draftOf(reg).cart.length === 0);

  // Back in the first window the paid cart is gone; the waiting one is still there.
  await takeOver(one, two);
  assert.equal(await one.locator('#items .ci').count(), 0);
  assert.equal(await one.locator('.paygrid [data-m="card"]').isDisabled(), true);
  await one.locator('#waits .wchip').click();
  await sell(one, []);
  await reg.storedWhen((d) => d.sales.length === 2);
  await fallsQuiet(reg);
  const d = reg.stored();
  assert.deepEqual(d.sales.map((s) => s.items.map((i) => `${i.p}×${i.qty}`).join()), ['c×2', 't×1']);
  assert.deepEqual([d.products[0].stock, d.products[1].stock], [18, 19]);
  assert.deepEqual([draftOf(reg).cart, draftOf(reg).waiting], [[], []]);
}));

test('an edit typed in one window while the other takes over and sells: both reach the disk', () => onTwoWindows(async (reg, one) => {
  const two = await another(reg);
  await takeOver(two, one);
  await two.locator('.tabs label:has(input[value="pr"])').click();
  // Typed, and still inside its typing delay, when the first window asks for the register.
  await two.locator('.prow[data-p="c"] [data-k="name"]').fill('קפה הפוך');
  await one.bringToFront();
  await one.locator('#workHere').click();
  await working(one);
  await sell(one, ['t', 't', 't']);
  await reg.storedWhen((d) => d.sales.length === 1);
  await fallsQuiet(reg);
  const d = reg.stored();
  assert.deepEqual([d.products[0].name, d.products[1].stock, d.sales.length], ['קפה הפוך', 17, 1]);
}));

test('a working window that closes leaves the register, with its last sale, to the one that waits', () => onTwoWindows(async (reg, one) => {
  const two = await another(reg);
  await sell(one, ['c', 'c']);
  await one.close({ runBeforeUnload: true });
  await working(two);
  assert.equal(await two.locator('#last .lrow').count(), 1, 'the sale made just before the window closed');
  await sell(two, ['t']);
  await reg.storedWhen((d) => d.sales.length === 2);
  await fallsQuiet(reg);
  const d = reg.stored();
  assert.deepEqual([d.sales.length, d.products[0].stock, d.products[1].stock], [2, 18, 19]);
}));

test('an edit whose save still asks whether the window works the register is sent as the window goes', () => onTwoWindows(async (reg, one) => {
  await one.locator('.tabs label:has(input[value="pr"])').click();
  // The lock manager's answer takes as long as the page lives.
  await one.evaluate(() => {
    const query = navigator.locks.query.bind(navigator.locks);
    window.__hold = true;
    navigator.locks.query = (...a) => (window.__hold ? new Promise(() => {}) : query(...a));
  });
  await one.locator('.prow[data-p="c"] [data-k="price"]').fill('9');
  await one.clock.runFor(400);
  await one.evaluate(() => {
    window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));
    window.__hold = false;
  });
  await reg.settled(one);
  const d = await reg.storedWhen((x) => x.products[0].price === 9);
  assert.deepEqual(d.products.map((p) => p.price), [9, 5]);
}));

test('a window reloaded right after a sale and an edit, on a slow disk, comes back with both', () => onRegister({
  data: STALL(),
  // Every write of the program's files takes a tenth of a second.
  env: faultEnv({ FAULT_CALL: 'write', FAULT_PATH: 'DralenPlim/', FAULT_DELAY_MS: '100' }),
}, async (reg) => {
  const { page } = reg;
  await working(page);
  await sell(page, ['c']);
  await reg.tab('pr');
  await page.locator('.prow[data-p="t"] [data-k="price"]').fill('6');
  await page.reload();
  await working(page);
  assert.equal(await page.locator('#last .lrow').count(), 1, 'the sale');
  await reg.tab('pr');
  assert.equal(await page.locator('.prow[data-p="t"] [data-k="price"]').inputValue(), '6', 'the edit');
  const d = await reg.storedWhen((x) => x.sales.length === 1 && x.products[1].price === 6);
  assert.deepEqual(d.products.map((p) => [p.price, p.stock]), [[8, 19], [6, 20]]);
}));

test('a working window that does not answer loses the register, and never saves again', () => onTwoWindows(async (reg, one) => {
  await sell(one, ['c']);
  await reg.storedWhen((d) => d.sales.length === 1);
  // Its script stands still, as in a frozen tab, with an edit waiting for its delay.
  await one.locator('.tabs label:has(input[value="pr"])').click();
  await one.locator('.prow[data-p="t"] [data-k="price"]').fill('6');
  const cdp = await reg.context.newCDPSession(one);
  await cdp.send('Debugger.enable');
  await cdp.send('Debugger.pause');

  const two = await another(reg);
  await two.bringToFront();
  await two.locator('#workHere').click();
  await working(two);
  assert.deepEqual(two.url(), `http://${reg.plim.addr}/`);
  await sell(two, ['t', 't']);
  await reg.storedWhen((d) => d.sales.length === 2);

  // Awake again, the first window hears that it lost the register and sends nothing of its own.
  const before = reg.saves.length;
  await cdp.send('Debugger.resume');
  await notice(one).waitFor();
  await fallsQuiet(reg);
  assert.equal(reg.saves.length, before, 'no save from the window that lost the register');
  const d = reg.stored();
  assert.deepEqual([d.sales.length, d.products[1].stock, d.products[1].price], [2, 18, 5]);
}));
