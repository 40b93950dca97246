// A register at the cap of a year of sales (100,000), made from the sample stall, as the page
// would post it: JSON text. Shared by the benchmarks.
import { createRequire } from 'node:module';

const Core = createRequire(import.meta.url)('../../web/core.js');

export const SALES = 100000;

// `cap`: the sample's products grown to the cap of 400, each with a stock count, and stock counted.
export function yearOfSalesText({ cap = false } = {}) {
  const d = Core.sample();
  const start = Date.UTC(2024, 0, 1, 7);
  const step = Math.floor((365 * 86400000) / SALES);
  const sales = [];
  for (let i = 0; i < SALES; i++) {
    const a = d.products[i % 12];
    const b = d.products[(i * 7 + 3) % 12];
    const items = [
      { p: a.id, name: a.name, price: a.price, qty: 1 + (i % 3) },
      { p: b.id, name: b.name, price: b.price, qty: 1 },
    ];
    if (i % 10 === 0) items.push({ p: '', name: 'סכום חופשי', price: 12.5, qty: 1 });
    const total = items.reduce((t, it) => t + it.price * it.qty, 0);
    const ts = start + i * step;
    sales.push({
      id: Core.uid(), ts, day: Core.key(ts), items, disc: 0, total,
      method: Object.keys(Core.METHODS)[i % 5], given: total, note: '', void: i % 97 === 0,
    });
  }
  d.sales = sales;
  if (cap) atTheCap(d);
  return JSON.stringify(d);
}

function atTheCap(d) {
  for (const p of d.products) p.stock = 1000;
  while (d.products.length < 400) {
    const i = d.products.length;
    d.products.push(Core.product({ name: 'מוצר ' + i, price: 1 + (i % 40), emoji: '🍎', cat: 'קבוצה ' + (i % 8), stock: 50 + (i % 30) }, i));
  }
  d.settings.stock = true;
}

export function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}
