// Names are text wherever the page shows them: a register whose stall, products, categories, sale
// lines, notes, waiting cart and other register are named like an image that runs a script is
// walked through every pane, dialog and the print page, and nothing of the names becomes an
// element, an attribute or a script that runs.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';

import { waitFor } from './lib/harness.mjs';
import { Core, documentOf, onRegister, product, closeBrowser } from './lib/page.mjs';

after(closeBrowser);

// Sets a global when it runs as markup; with the quote and the ampersand it fits every field.
const BAD = '<img src=x onerror=__hit=1>"&';
const KIT = /\/kit\?auto=1&job=([0-9a-f]{20})$/;
const at = (day, time) => new Date(`${day}T${time}:00`).getTime();
const NOW = at('2024-03-05', '12:00');

// What a name would have made of the page, were it markup: its images, handlers and the script's mark.
const injected = (page) => page.evaluate(() => ({
  images: document.querySelectorAll('img[src="x"], [onerror]').length,
  ran: typeof window.__hit !== 'undefined',
}));

async function clean(page, where) {
  assert.deepEqual(await injected(page), { images: 0, ran: false }, where);
}

test('hostile names stay text on every pane, in every dialog and on the print page', async () => {
  const p = product('p', BAD, 5, { cat: BAD, emoji: '<b>"&', stock: 3 });
  const item = { p: 'p', name: BAD, price: 5, qty: 2 };
  const sales = [
    Core.sale({ id: 's1', ts: at('2024-03-05', '09:00'), items: [item], total: 10, given: 10, method: 'cash', note: BAD }),
    Core.sale({ id: 's2', ts: at('2024-03-05', '10:00'), items: [{ p: '', name: BAD, price: 4, qty: 1 }], total: 4, given: 4, method: 'card', void: true }),
  ];
  const data = documentOf({ products: [p, product('q', 'תה', 3, { cat: 'שתייה' })], sales, settings: { name: BAD, float: 50, stock: true } });
  await onRegister({ data, clock: NOW }, async (reg) => {
    const { page, plim } = reg;
    await page.locator('#tiles [data-p="p"]').waitFor();
    assert.equal(await page.locator('#tiles [data-p="p"] .nm').innerText(), BAD);
    assert.equal(await page.locator('#cats [data-c]').nth(1).innerText(), BAD);
    await clean(page, 'sales screen');

    // The cart, parked and back, the cash dialog and its change, a sale's confirmation.
    await page.locator('#tiles [data-p="p"]').click();
    assert.equal(await page.locator('#items .ciN').innerText(), BAD);
    await page.locator('#waitBtn').click();
    await page.locator('#waits [data-w]').click();
    await page.locator('[data-m="cash"]').click();
    await page.locator('#cGiven').fill('20');
    await clean(page, 'cash dialog');
    await page.locator('#cOk').click();
    await page.locator('#sold').waitFor();
    await reg.shot('escape-sales');
    assert.match(await page.locator('#last .li').first().innerText(), /<img src=x onerror=__hit=1>"&/);
    await page.locator('#last [data-v]').first().click();
    await clean(page, 'void question');
    await page.keyboard.press('Escape');

    // The keypad of a discount.
    await page.locator('#tiles [data-p="p"]').click();
    await page.locator('#discBtn').click();
    await clean(page, 'keypad');
    await page.keyboard.press('Escape');

    await reg.tab('pr');
    assert.equal(await page.locator('.prow [data-k="name"]').first().inputValue(), BAD);
    assert.equal(await page.locator('.prow [data-k="cat"]').first().inputValue(), BAD);
    await clean(page, 'products pane');
    await reg.tab('set');
    assert.equal(await page.locator('#sName').inputValue(), BAD);
    await page.locator('#bkBtn').click();
    await clean(page, 'settings and backup');
    await page.keyboard.press('Escape');

    await reg.tab('rep');
    await page.locator('#rFrom').fill('2024-03-01');
    await page.locator('#rFiles').setInputFiles({
      name: BAD.replace(/"/g, '') + '.plim', mimeType: 'application/json',
      buffer: Buffer.from(JSON.stringify(documentOf({ products: [p], sales: [Core.sale({ id: 'o1', ts: NOW - 60000, items: [item], total: 10 })] }))),
    });
    await page.locator('#rRegs tr').nth(1).waitFor();
    assert.match(await page.locator('#rRegs tr').nth(1).innerText(), /<img src=x onerror=__hit=1>&/);
    assert.match(await page.locator('#rProd').innerText(), /<img src=x onerror=__hit=1>"&/);
    await clean(page, 'reports pane');
    await reg.shot('escape-reports');
    await page.locator('#rRegs [data-other]').click();
    await page.locator('#zBtn').click();
    await page.locator('#zCount').fill('40');
    await clean(page, 'day closing');
    await page.keyboard.press('Escape');

    // The print page of the range, as the print window shows it.
    await page.locator('#rPrint').click();
    let job = null;
    await waitFor(() => {
      job = plim.calls('chromium').flatMap((c) => c.args.map((a) => a.match(KIT)?.[1]).filter(Boolean))[0] ?? null;
      return job !== null;
    });
    const kit = await reg.context.newPage();
    await kit.goto(`http://${plim.addr}/kit?job=${job}`);
    assert.match(await kit.locator('h1').innerText(), /<img src=x onerror=__hit=1>"&/);
    await clean(kit, 'print page');
    await kit.close();
    await clean(page, 'the register at the end');
  });
});
