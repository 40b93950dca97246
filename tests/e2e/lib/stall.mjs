// A full stall, as a busy seller's register looks: 40 products with long Hebrew names and
// symbols in 8 categories, stock tracked (some of it low), a cart of 12 lines whose sums run into
// thousands, 8 carts waiting and a morning of sales. Also the window sizes sellers have.
import fs from 'node:fs';
import path from 'node:path';

import { Core, documentOf, homeWith, product } from './page.mjs';

// The screens the register is used on; the 1280 × 720 laptop runs at 150 %.
export const SCREENS = [
  { name: 'small', viewport: { width: 1024, height: 768 } },
  { name: 'laptop', viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1.5 },
  { name: 'common', viewport: { width: 1366, height: 768 } },
  { name: 'wide', viewport: { width: 1400, height: 900 } },
];

const CATS = ['שתייה חמה', 'שתייה קרה', 'מאפים', 'חטיפים', 'ירקות', 'גבינות', 'מתנות', 'שונות'];
const EMOJI = ['☕', '🥤', '🥐', '🍫', '🥕', '🧀', '🎁', '🎈'];
const WORDS = ['מארז', 'משפחתי', 'גדול', 'של', 'עוגיות', 'חמאה', 'ביתיות', 'עם', 'שוקולד', 'מריר',
  'ואגוזי', 'לוז', 'קלויים', 'טריים', 'מהשוק', 'בטעם', 'וניל', 'ודבש', 'הרים'];

// A name of 30 to 40 letters and spaces, different for each i.
function longName(i) {
  const want = 30 + (i * 7) % 11;
  let name = '';
  for (let k = i; name.length < want; k += 3) {
    const word = WORDS[k % WORDS.length];
    if ((name + ' ' + word).trim().length > 40) break;
    name = (name + ' ' + word).trim();
  }
  return name + ' ' + (i + 1);
}

// Prices from 4 ₪ to a few thousand, so that some cart lines pass 1,000 ₪.
const PRICES = [4, 8.5, 12, 19.9, 27, 36, 45.5, 64, 89.9, 1249.9];

export function stallProducts() {
  const list = [];
  for (let i = 0; i < 40; i++) {
    const stock = i % 4 === 0 ? null : i % 5 === 0 ? 3 : 20 + i;
    list.push(product(`p${i}`, longName(i).slice(0, 40), PRICES[i % PRICES.length], {
      emoji: EMOJI[i % 8], cat: CATS[i % 8], color: Core.COLORS[i % 10], stock,
    }));
  }
  return list;
}

const line = (p, qty) => ({ p: p.id, name: p.name, price: p.price, qty });

// The open cart: 12 lines, among them 12 × 1,249.90 = 14,998.80 ₪ and 2,245.50 ₪.
export function stallCart(products) {
  const lines = products.slice(0, 11).map((p, i) => line(p, 1 + (i % 3)));
  lines[9] = line(products[9], 12);
  lines.push({ p: '', name: 'סכום חופשי', price: 2245.5, qty: 1 });
  return lines;
}

// A morning of sales today (`at` is the clock of the test), the third one voided.
export function stallSales(products, at) {
  const sales = [];
  for (let i = 0; i < 9; i++) {
    const items = [line(products[i], 1 + (i % 2)), line(products[(i * 7) % 40], 1)];
    const total = items.reduce((t, it) => t + it.price * it.qty, 0);
    sales.push(Core.sale({ id: `s${i}`, ts: at - (9 - i) * 7 * 60000, items, total, given: total,
      method: Object.keys(Core.METHODS)[i % 5], void: i === 6 }));
  }
  return sales;
}

export function stallDocument(at) {
  const products = stallProducts();
  return documentOf({
    products, sales: stallSales(products, at), settings: { name: 'הדוכן של רותי', float: 200, stock: true },
  });
}

// The draft of the page: the open cart and 8 waiting carts.
export function stallDraft(at) {
  const products = stallProducts();
  const waiting = [];
  for (let i = 0; i < 8; i++) {
    waiting.push({ ts: at - (8 - i) * 60000, cart: [line(products[i * 4], 1 + i), line(products[i + 1], 1)], disc: 0 });
  }
  return { version: 1, cart: stallCart(products), disc: 0, waiting };
}

// A home holding the full stall, its open cart and its waiting carts.
export function stallHome(at) {
  const dirs = homeWith({ data: stallDocument(at) });
  fs.writeFileSync(path.join(dirs.config, 'DralenPlim', 'draft.json'), JSON.stringify(stallDraft(at)));
  return dirs;
}
