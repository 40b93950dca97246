// A register with months of sales behind it (20,000 sales, a document of megabytes that the
// browser sends in pieces): sale after sale through the real page, each save answered with
// success and every sale in "data.json".
import { test, after } from 'node:test';
import assert from 'node:assert/strict';

import { onRegister, closeBrowser, Core } from './lib/page.mjs';

after(closeBrowser);

const NOW = new Date('2024-03-05T10:00:00');

function registerOfSales(count) {
  const d = { ...Core.sample(), sales: [] };
  const start = NOW.getTime() - 60 * 86400000;
  for (let i = 0; i < count; i++) {
    const p = d.products[i % d.products.length];
    const ts = start + i * 250000;
    d.sales.push({
      id: `old${i}`, ts, day: Core.key(ts), items: [{ p: p.id, name: p.name, price: p.price, qty: 1 + (i % 3) }],
      disc: 0, total: p.price * (1 + (i % 3)), method: 'cash', given: p.price * 3, note: '', void: false,
    });
  }
  return d;
}

test('20 sales in a row on a register of 20,000 are each saved and all in data.json', async () => {
  const data = registerOfSales(20000);
  assert.ok(JSON.stringify(data).length > 2 ** 21, 'a document well past the first megabyte');
  await onRegister({ data, clock: NOW }, async (reg) => {
    const { page } = reg;
    const saves = [];
    page.on('response', (r) => { if (r.url().endsWith('/api/data')) saves.push(r.status()); });
    page.on('requestfailed', (r) => { if (r.url().endsWith('/api/data')) saves.push('failed'); });
    const saved = () => page.waitForResponse((r) => r.url().endsWith('/api/data'));
    const tile = page.locator(`.tile[data-p="${data.products[0].id}"]`);
    // Ten, each waiting for its own save; then ten as fast as a seller goes.
    for (let i = 0; i < 20; i++) {
      const answered = i < 10 ? saved() : null;
      await tile.click();
      await page.locator('[data-m="card"]').click();
      assert.match(await reg.sold() ?? '', /^✓ מכירה/, `sale ${i + 1}`);
      if (answered) assert.equal((await answered).status(), 200, `the save of sale ${i + 1}`);
    }
    const stored = await reg.storedWhen((d) => d.sales.length === 20020, 30000);
    const made = stored.sales.slice(20000);
    assert.deepEqual(made.map((s) => s.method), Array(20).fill('card'));
    assert.equal(new Set(stored.sales.map((s) => s.id)).size, 20020, 'each sale once');
    await page.waitForLoadState('networkidle');
    assert.ok(saves.length >= 11, `saves: ${saves}`);
    assert.deepEqual(saves.filter((s) => s !== 200), [], 'every save acknowledged');
    assert.equal(await page.locator('#tdN').innerText(), '20 מכירות');
    await reg.shot('big-register-after-20-sales');
    assert.deepEqual(reg.errors, []);
  });
});
