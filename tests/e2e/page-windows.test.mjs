// Two windows on one register: each holds the whole document and saves it whole, yet a sale rung up
// in one and an edit made in the other both reach "data.json", in either order.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';

import { openRegister, closeBrowser, documentOf, product } from './lib/page.mjs';

after(closeBrowser);

test('a sale in one window and a product edit in the other are both kept, in either order', async () => {
  const reg = await openRegister({ data: documentOf({ products: [product('a', 'קפה', 8, { stock: 10 }), product('b', 'תה', 5)], settings: { stock: true } }) });
  const one = reg.page;
  const two = await reg.context.newPage();
  try {
    await two.goto(`http://${reg.plim.addr}/`);
    await two.locator('.tile[data-p="a"]').waitFor();

    // The sale first, the edit after it.
    await one.locator('.tile[data-p="a"]').click();
    await one.locator('[data-m="card"]').click();
    await reg.storedWhen((d) => d.sales.length === 1);
    await two.locator('.tabs label:has(input[value="pr"])').click();
    await two.locator('.prow[data-p="b"] [data-k="name"]').fill('תה ירוק');
    let d = await reg.storedWhen((x) => x.products[1].name === 'תה ירוק');
    assert.equal(d.sales.length, 1, 'the edit kept the sale');
    assert.equal(d.products[0].stock, 9);

    // The edit first, still waiting to be saved, and a sale in the other window meanwhile.
    await two.locator('.prow[data-p="a"] [data-k="price"]').fill('9');
    await one.locator('.tile[data-p="b"]').click();
    await one.locator('[data-m="app"]').click();
    d = await reg.storedWhen((x) => x.sales.length === 2 && x.products[0].price === 9);
    await new Promise((resolve) => setTimeout(resolve, 600));
    d = reg.stored();
    assert.deepEqual([d.sales.length, d.products[0].price, d.products[1].name], [2, 9, 'תה ירוק']);

    // The first window shows what the second one saved.
    await one.locator('.tabs label:has(input[value="pr"])').click();
    assert.equal(await one.locator('.prow[data-p="b"] [data-k="name"]').inputValue(), 'תה ירוק');
    assert.deepEqual(reg.errors, []);
  } finally {
    await reg.close();
  }
});
