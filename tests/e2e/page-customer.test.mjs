// The screen that faces the customer, on the real program: opened from the header as an
// application window, it follows the working window's cart, shows the change after a cash sale
// and the stall's name when idle.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { closeBrowser, documentOf, onRegister, product, SHOTS } from './lib/page.mjs';
import { waitFor } from './lib/harness.mjs';

after(closeBrowser);

const SCREEN = /^--app=(http:\/\/[^/]+\/customer)$/;

test('the customer screen follows the cart, shows the change and thanks, then the stall\'s name', async () => {
  const data = documentOf({
    products: [product('c', 'קפה <הפוך>', 12.5), product('k', 'קרואסון', 9)],
    settings: { name: 'הדוכן של דנה' },
  });
  await onRegister({ data }, async (reg) => {
    const { page } = reg;
    await page.locator('#custBtn').click();
    const call = await waitFor(() => reg.plim.calls('chromium').find((c) => c.args.some((a) => SCREEN.test(a))));
    const address = call.args.find((a) => SCREEN.test(a)).match(SCREEN)[1];
    const screen = await reg.context.newPage();
    const errors = [];
    screen.on('pageerror', (e) => errors.push(String(e)));
    await screen.setViewportSize({ width: 1024, height: 768 });
    await screen.goto(address);
    const scr = screen.locator('#scr');
    await waitFor(async () => (await scr.innerText()).includes('הדוכן של דנה'));

    await page.locator('.tile[data-p="c"]').click();
    await waitFor(async () => /קפה <הפוך>\s+12.50 ₪/.test(await scr.innerText()));
    await page.locator('.tile[data-p="c"]').click();
    await page.locator('.tile[data-p="k"]').click();
    await waitFor(async () => (await scr.innerText()).includes('34 ₪'));
    const cart = await scr.innerText();
    assert.match(cart, /קפה <הפוך>\s+×2\s+25 ₪/);
    assert.match(cart, /קרואסון\s+9 ₪/);
    assert.match(cart, /לתשלום\s+34 ₪/);
    fs.mkdirSync(SHOTS, { recursive: true });
    await screen.screenshot({ path: path.join(SHOTS, 'customer-cart.png') });

    await page.locator('.paygrid [data-m="cash"]').click();
    await page.locator('#cGiven').fill('50');
    await page.locator('#cOk').click();
    await waitFor(async () => (await scr.innerText()).includes('תודה!'));
    const paid = await scr.innerText();
    assert.match(paid, /שולם\s+34 ₪/);
    assert.match(paid, /התקבל\s+50 ₪/);
    assert.match(paid, /עודף\s+16 ₪/);
    await screen.screenshot({ path: path.join(SHOTS, 'customer-paid.png') });

    // The next customer's first product ends the thanks; a voided sale shows no change.
    await page.locator('.tile[data-p="k"]').click();
    await waitFor(async () => /לתשלום\s+9 ₪/.test(await scr.innerText()));
    await page.locator('.paygrid [data-m="card"]').click();
    await waitFor(async () => (await scr.innerText()).includes('תודה!'));
    assert.ok(!(await scr.innerText()).includes('עודף'), 'no change by card');
    await page.locator('#last [data-v]').first().click();
    await page.locator('#askYes').click();
    await waitFor(async () => (await scr.innerText()).trim() === 'הדוכן של דנה');
    await screen.screenshot({ path: path.join(SHOTS, 'customer-idle.png') });
    assert.deepEqual(errors, []);
  });
});
