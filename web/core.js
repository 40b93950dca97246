// The register's data model: the data document and the rules that make any stored or imported
// value a valid one, the arithmetic of carts and summaries, the display forms of money, days and
// times, and the sample stall. The same file runs in the register page, in the print page and
// under Node, so it touches neither the DOM nor any host object. The build joins the files that
// add to Core after this one (the list in CMakeLists.txt): the markup, the day report, the
// exports, the archive, the register's rules (what a sale, a void or a restore does).
var Core = (function () {
  "use strict";

  const SITE_URL = "https://dralen.example/"; // the build writes its own site address here

  const METHODS = Object.freeze({
    cash: Object.freeze({ icon: "💵", label: "מזומן" }),
    card: Object.freeze({ icon: "💳", label: "אשראי" }),
    app: Object.freeze({ icon: "📱", label: "אפליקציה" }),
    check: Object.freeze({ icon: "🧾", label: "צ׳ק" }),
    other: Object.freeze({ icon: "➕", label: "אחר" }),
  });
  const METHOD_KEYS = Object.keys(METHODS);
  // Maps a stored method to the key itself, so every record holds the same few strings.
  const METHOD_KEY = new Map(METHOD_KEYS.map((k) => [k, k]));

  // The receipt's paper: a sheet, or the roll of an 80 mm or a 58 mm receipt printer.
  const PAPERS = Object.freeze(["a4", "80", "58"]);

  const COLORS = Object.freeze([
    "#2c6be0", "#2fa66a", "#d99a0c", "#8a5bd8", "#e0473f",
    "#14a3a8", "#c25a8a", "#6f8b2a", "#b0662f", "#4b5fd1",
  ]);

  const MAX_PRODUCTS = 400;
  // Old months leave the document for the archive long before this: it is a last guard that a
  // document which fits in one save (40 MiB, at least some 100 bytes a sale) can never reach.
  const MAX_SALES = 500000;
  const MAX_ITEMS = 300;
  // A Date holds at most 8.64e15 ms either side of 1970, less than the 9e15 a sale's ts may keep.
  const MAX_TIME = 8.64e15;

  const DECIMAL = /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?\s*$/;
  const STR_DROP = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u200E\u200F\u202A-\u202E]/g;
  const STR_FIND = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u200E\u200F\u202A-\u202E]/;
  const CLEAN_BLANK = /[\u0000-\u001F\u200E\u200F\u202A-\u202E]/g;
  // Unicode's white space once the controls are spaces. JavaScript's \s differs from it twice: it
  // leaves out U+0085 (a mis-decoded "…" in text from old Windows files) and takes in U+FEFF,
  // which is no space but a stray byte-order mark.
  const WHITE_RUN = /[ \u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]+/g;
  const END_SPACE = /^ | $/g;
  // Text that clean would leave as it is, so the common case costs a single scan.
  const CLEAN_WORK =
    /[\u0000-\u001F\u200E\u200F\u202A-\u202E\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]|  |^ | $/;
  const HTML_SPECIAL = /[&<>"']/g;
  const HTML_ENTITY = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };
  const DAY_KEY = /^\d{4}-\d{2}-\d{2}$/;
  const COLOR = /^#[0-9a-fA-F]{6}$/;
  const NOT_CODE = /[^\p{L}\p{Nd}]/gu;

  const moneyWhole = new Intl.NumberFormat("he-IL", { maximumFractionDigits: 0 });
  const moneyCents = new Intl.NumberFormat("he-IL", {
    minimumFractionDigits: 2,
    maximumFractionDigits: 2,
  });

  const isObj = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

  // Any value as text; an object whose conversion throws reads as empty rather than failing.
  function text(v) {
    if (typeof v === "string") return v;
    if (v === null || v === undefined) return "";
    try {
      return String(v);
    } catch (e) {
      return "";
    }
  }

  function toNumber(v) {
    if (typeof v === "number") return v;
    if (typeof v === "string") return v === "" ? 0 : DECIMAL.test(v) ? Number(v) : NaN;
    if (v === null || v === false) return 0;
    if (v === true) return 1;
    return NaN;
  }

  function num(v, lo, hi, def) {
    const n = toNumber(v);
    if (!Number.isFinite(n)) return def;
    return n < lo ? lo : n > hi ? hi : n;
  }

  // Math.round sends halves toward +Infinity; adding 0 turns a -0 into 0.
  const whole = (n) => Math.round(n) + 0;

  function r2(n) {
    return Math.round(num(n, -Infinity, Infinity, 0) * 100) / 100 + 0;
  }

  function str(s, max) {
    if (typeof s !== "string") return "";
    const t = STR_FIND.test(s) ? s.replace(STR_DROP, "") : s;
    return t.slice(0, max === undefined ? 200 : max);
  }

  function clean(s, max) {
    let t = text(s);
    if (CLEAN_WORK.test(t)) t = t.replace(CLEAN_BLANK, " ").replace(WHITE_RUN, " ").replace(END_SPACE, "");
    return t.slice(0, max === undefined ? 80 : max);
  }

  const bool = (v, def) => (typeof v === "boolean" ? v : def);
  const pad = (n) => (n < 10 ? "0" + n : String(n));

  function esc(s) {
    return text(s).replace(HTML_SPECIAL, (c) => HTML_ENTITY[c]);
  }

  function uid() {
    return Date.now().toString(36) + Math.random().toString(36).slice(2, 8);
  }

  function byId(a, id) {
    if (!Array.isArray(a)) return null;
    for (const r of a) if (r && r.id === id) return r;
    return null;
  }

  // Milliseconds of a Date or a time stamp, held inside what a Date can show; NaN when neither.
  function millis(d) {
    if (d instanceof Date) return d.getTime();
    return num(d, -MAX_TIME, MAX_TIME, NaN);
  }

  function key(d) {
    let t = millis(d);
    if (Number.isNaN(t)) t = Date.now();
    const x = new Date(t);
    return x.getFullYear() + "-" + pad(x.getMonth() + 1) + "-" + pad(x.getDate());
  }

  const today = () => key(new Date());

  function money(n) {
    const v = r2(n);
    const a = Math.abs(v);
    const digits = a % 1 === 0 ? moneyWhole.format(a) : moneyCents.format(a);
    return (v < 0 ? "\u2212" : "") + digits + " ₪";
  }

  function dShow(k) {
    if (typeof k !== "string") return "";
    const m = /^(\d+)-(\d+)-(\d+)$/.exec(k);
    if (!m) return k;
    return Number(m[3]) + "." + Number(m[2]) + "." + m[1];
  }

  function tShow(ts) {
    const t = millis(ts);
    if (Number.isNaN(t)) return "";
    const x = new Date(t);
    return pad(x.getHours()) + ":" + pad(x.getMinutes());
  }

  function ident(v) {
    const id = typeof v === "string" ? str(v, 30) : "";
    return id === "" ? uid() : id;
  }

  function product(x, i) {
    const o = isObj(x) ? x : {};
    const at = num(i, 0, Number.MAX_SAFE_INTEGER, 0);
    const st = o.stock;
    return {
      id: ident(o.id),
      name: clean(o.name, 40) || "מוצר",
      price: r2(num(o.price, 0, 1e7, 0)),
      emoji: str(o.emoji, 8),
      color: typeof o.color === "string" && COLOR.test(o.color) ? o.color : COLORS[whole(at) % 10],
      cat: clean(o.cat, 30),
      stock: st === undefined || st === null || st === "" ? null : whole(num(st, -1e6, 1e7, 0)),
      hide: bool(o.hide, false),
      code: cleanCode(o.code),
    };
  }

  // A year of sales repeats the same few hundred days, product ids and names. Loading them into
  // one shared copy each keeps the document small and lets summary stay within the cache.
  function share(pool, s) {
    if (pool === null) return s;
    const v = pool.get(s);
    if (v !== undefined) return v;
    pool.set(s, s);
    return s;
  }

  function item(x, pool) {
    const o = isObj(x) ? x : {};
    return {
      p: share(pool, str(o.p, 30)),
      name: share(pool, clean(o.name, 60)),
      price: r2(num(o.price, -1e7, 1e7, 0)),
      qty: whole(num(o.qty, 1, 9999, 1)),
    };
  }

  // A receipt number: a whole number from 1; 0 when there is none.
  const receiptNo = (v) => whole(num(v, 0, 9e15, 0));

  function saleOf(x, pool) {
    const o = isObj(x) ? x : {};
    const t = num(o.ts, 0, 9e15, NaN);
    const ts = Number.isNaN(t) ? Date.now() : whole(t);
    const items = [];
    if (Array.isArray(o.items)) {
      const n = Math.min(o.items.length, MAX_ITEMS);
      for (let i = 0; i < n; i++) items.push(item(o.items[i], pool));
    }
    const s = {
      id: ident(o.id),
      ts: ts,
      day: share(pool, typeof o.day === "string" && DAY_KEY.test(o.day) ? o.day : key(ts)),
      items: items,
      disc: r2(num(o.disc, 0, 1e7, 0)),
      total: r2(num(o.total, -1e8, 1e8, 0)),
      method: (typeof o.method === "string" && METHOD_KEY.get(o.method)) || "cash",
      given: r2(num(o.given, 0, 1e8, 0)),
      note: clean(o.note, 120),
      void: bool(o.void, false),
    };
    // The receipt's number, only on a sale that was given one: older sales stay as they were.
    const no = receiptNo(o.no);
    if (no) s.no = no;
    return s;
  }

  // A split payment's parts, each under its own method. They are kept only when they make the
  // sale they stand in: two to MAX_PAYS parts of distinct methods, none of them empty, on the side
  // of the total, summing to it, and the sale's `method` that of its largest part, so a reader
  // that knows only `method` still reads the sale as it was paid.
  const MAX_PAYS = 5;

  function paysOf(v, s) {
    if (!Array.isArray(v) || v.length < 2 || v.length > MAX_PAYS) return null;
    const sign = s.total < 0 ? -1 : 1;
    const out = [];
    const seen = new Set();
    let sum = 0;
    let big = 0;
    for (const x of v) {
      if (!isObj(x) || typeof x.method !== "string") return null;
      const method = METHOD_KEY.get(x.method);
      const amount = r2(num(x.amount, -1e8, 1e8, 0));
      if (method === undefined || seen.has(method) || !(amount * sign > 0)) return null;
      seen.add(method);
      sum += amount;
      if (Math.abs(amount) > big) big = Math.abs(amount);
      out.push({ method: method, amount: amount });
    }
    if (r2(sum) !== s.total) return null;
    return out.some((p) => p.method === s.method && Math.abs(p.amount) === big) ? out : null;
  }

  // A sale record with the members that came after the first ones: `pays`, the parts of a split
  // payment, and `of`, the id of the sale that a return gives back from. Each is written only
  // when the sale has it, so a sale without them is stored as it always was.
  function saleRecord(x, pool) {
    const s = saleOf(x, pool);
    if (!isObj(x)) return s;
    const pays = paysOf(x.pays, s);
    if (pays) s.pays = pays;
    // A return gives money back: one that would take money is no return.
    const of = s.total <= 0 ? str(x.of, 30) : "";
    if (of !== "") s.of = share(pool, of);
    return s;
  }

  const sale = (x) => saleRecord(x, null);

  function settings(x) {
    const o = isObj(x) ? x : {};
    const s = {
      name: clean(o.name, 80),
      float: r2(num(o.float, 0, 1e7, 0)),
      stock: bool(o.stock, false),
      sound: bool(o.sound, true),
    };
    // The receipt's settings are kept only when set, so a document without them loads as it was:
    // the business number, the seller's own line, a paper other than A4, the last number given.
    const biz = clean(o.biz, 30);
    const foot = clean(o.foot, 120);
    const lastNo = receiptNo(o.lastNo);
    if (biz) s.biz = biz;
    if (foot) s.foot = foot;
    if (o.paper !== "a4" && PAPERS.includes(o.paper)) s.paper = o.paper;
    if (lastNo) s.lastNo = lastNo;
    return s;
  }

  function blank() {
    return { products: [], sales: [], settings: settings({}) };
  }

  function normalizeUpTo(x, maxSales) {
    const d = blank();
    if (!isObj(x)) return d;
    if (Array.isArray(x.products)) {
      const n = Math.min(x.products.length, MAX_PRODUCTS);
      for (let i = 0; i < n; i++) d.products.push(product(x.products[i], i));
    }
    if (Array.isArray(x.sales)) {
      const a = x.sales;
      const pool = new Map();
      for (let i = Math.max(0, a.length - maxSales); i < a.length; i++) d.sales.push(saleRecord(a[i], pool));
    }
    d.settings = settings(x.settings);
    // The last number given stays above every sale's, so that no receipt number comes again.
    for (const s of d.sales) if (s.no > (d.settings.lastNo || 0)) d.settings.lastNo = s.no;
    return d;
  }

  const normalize = (x) => normalizeUpTo(x, MAX_SALES);
  // Every sale kept, for a document that is to be archived before it is used: one restored from a
  // file or written by an older version may hold more than the guard lets through.
  const normalizeAll = (x) => normalizeUpTo(x, Infinity);

  function cartTotal(cart, disc) {
    let sum = 0;
    if (Array.isArray(cart)) {
      for (const l of cart) {
        if (l) sum += num(l.price, -Infinity, Infinity, 0) * num(l.qty, -Infinity, Infinity, 0);
      }
    }
    const rest = sum - num(disc, -Infinity, Infinity, 0);
    return { sub: r2(sum), total: r2(rest < 0 ? 0 : rest) };
  }

  function cats(d) {
    const seen = new Set();
    const out = [];
    const list = d && Array.isArray(d.products) ? d.products : [];
    for (const p of list) {
      const c = p && p.cat;
      if (typeof c === "string" && c !== "" && !seen.has(c)) {
        seen.add(c);
        out.push(c);
      }
    }
    return out;
  }

  // A product's code is what a barcode scanner or the seller types to sell it. Only letters and
  // digits survive, so "729 0001-2" and a scan of 72900012 name the same product.
  function cleanCode(v) {
    return typeof v === "string" ? v.replace(NOT_CODE, "").slice(0, 32) : "";
  }

  // Caps Lock changes what a scanner types, so codes match whatever their letters' case.
  function byCode(products, code) {
    const want = cleanCode(code).toLowerCase();
    if (want === "" || !Array.isArray(products)) return null;
    for (const p of products) {
      if (p && typeof p.code === "string" && p.code.toLowerCase() === want) return p;
    }
    return null;
  }

  // The draft keeps what the page holds between sales (the open cart, its discount and the carts
  // that wait) in a file of its own, apart from the data document. Its shape is this page's alone:
  // a value without the version member is somebody else's and is never read as a cart.
  const DRAFT_VERSION = 1;
  const MAX_WAITING = 9;

  function cartLines(a) {
    const lines = [];
    if (Array.isArray(a)) for (const l of a) if (isObj(l)) lines.push(item(l, null));
    return lines;
  }

  // An empty cart carries no discount, as on the sales screen.
  const cartDisc = (lines, v) => (lines.length === 0 ? 0 : r2(num(v, 0, 1e7, 0)));

  function waitingCart(x) {
    const o = isObj(x) ? x : {};
    const cart = cartLines(o.cart);
    if (cart.length === 0) return null;
    const t = num(o.ts, 0, 9e15, NaN);
    return { ts: Number.isNaN(t) ? Date.now() : whole(t), cart: cart, disc: cartDisc(cart, o.disc) };
  }

  // The draft also carries every sale, void and restore that no acknowledged save of the document
  // holds yet, as the sale record it left. Each is known by its id alone, so a record without an
  // id of its own, which would come back as a new sale at every start, is dropped.
  function unsavedSales(a) {
    const sales = [];
    if (Array.isArray(a)) {
      for (const x of a) {
        if (!isObj(x)) continue;
        const s = sale(x);
        if (s.id === x.id && sales.push(s) === MAX_SALES) break;
      }
    }
    return sales;
  }

  function draft(x) {
    if (!isObj(x) || x.version !== DRAFT_VERSION) return null;
    const cart = cartLines(x.cart);
    const waiting = [];
    if (Array.isArray(x.waiting)) {
      for (const w of x.waiting) {
        const c = waitingCart(w);
        if (c !== null && waiting.push(c) === MAX_WAITING) break;
      }
    }
    return { version: DRAFT_VERSION, cart: cart, disc: cartDisc(cart, x.disc), waiting: waiting, sales: unsavedSales(x.sales) };
  }

  const toDraft = (cart, disc, waiting, sales) => draft({ version: DRAFT_VERSION, cart, disc, waiting, sales });

  // byP is a Map: product keys are arbitrary texts ("7", a free amount's name), and a plain
  // object would reorder numeric-looking keys and lose the order in which they were first met.
  // This loop runs on every redraw over a year of sales, so the figures live in locals and the
  // entries in a prototype-free object (quicker to look up than a Map) until the end.
  function summary(d, from, to) {
    const byM = [0, 0, 0, 0, 0];
    const seen = [false, false, false, false, false];
    const entries = Object.create(null);
    const order = [];
    let n = 0, total = 0, items = 0, disc = 0, voids = 0, first = 0, last = 0, returns = 0, refunds = 0;
    const sales = d && Array.isArray(d.sales) ? d.sales : [];
    for (let i = 0; i < sales.length; i++) {
      const x = sales[i];
      const day = x.day;
      if (!(from <= day && day <= to)) continue;
      if (x.void) {
        voids++;
        continue;
      }
      // A return is no sale: it lowers the takings, and its items come back.
      const back = x.of !== undefined;
      if (back) {
        returns++;
        refunds += x.total;
      } else n++;
      total += x.total;
      const pays = x.pays;
      if (pays === undefined) {
        const m = METHOD_KEYS.indexOf(x.method);
        byM[m] += x.total;
        seen[m] = true;
      } else {
        for (let j = 0; j < pays.length; j++) {
          const m = METHOD_KEYS.indexOf(pays[j].method);
          byM[m] += pays[j].amount;
          seen[m] = true;
        }
      }
      disc += x.disc;
      const ts = x.ts;
      if (first === 0 || first > ts) first = ts;
      if (ts > last) last = ts;
      const list = x.items;
      for (let j = 0; j < list.length; j++) {
        const it = list[j];
        const qty = back ? -it.qty : it.qty;
        items += qty;
        const k = it.p === "" ? it.name : it.p;
        let e = entries[k];
        if (e === undefined) {
          e = { name: it.name, qty: 0, sum: 0 };
          entries[k] = e;
          order.push(k);
        }
        e.qty += qty;
        e.sum += qty * it.price;
      }
    }
    const byP = new Map();
    for (const k of order) byP.set(k, entries[k]);
    const methods = {};
    for (let m = 0; m < METHOD_KEYS.length; m++) if (seen[m]) methods[METHOD_KEYS[m]] = byM[m];
    return { n, total: r2(total), items, byM: methods, byP, disc, voids, first, last, returns, refunds: r2(refunds) };
  }

  function siteHost(url) {
    const m = /^[a-z][a-z0-9+.-]*:\/\/(?:[^@/?#]*@)?(\[[^\]]*\]|[^:/?#]*)/i.exec(url);
    return m ? m[1].toLowerCase() : "";
  }

  const CREDIT = 'הופק בתוכנה החינמית "Tavrelo" של Dralen · ' + siteHost(SITE_URL);

  const SAMPLE_PRODUCTS = [
    ["🥤", "שתייה קרה", 6, "שתייה", 40],
    ["☕", "קפה", 8, "שתייה", 40],
    ["🍵", "תה", 5, "שתייה", 40],
    ["🥐", "קרואסון", 9, "מאפים", 40],
    ["🍪", "עוגייה", 4, "מאפים", 40],
    ["🍰", "פרוסת עוגה", 10, "מאפים", 40],
    ["🥯", "בייגלה", 7, "מאפים", 40],
    ["🍫", "שוקולד", 6, "חטיפים", 40],
    ["🍬", "סוכריה", 1, "חטיפים", null],
    ["🍿", "פופקורן", 5, "חטיפים", null],
    ["🎈", "בלון", 3, "שונות", null],
    ["🎟️", "כרטיס הגרלה", 10, "שונות", null],
  ];
  const SAMPLE_METHODS = ["cash", "cash", "app", "card", "cash"];

  function sample() {
    const d = blank();
    d.settings.name = "דוכן לדוגמה";
    d.settings.float = 200;
    SAMPLE_PRODUCTS.forEach((r, i) => {
      d.products.push(product({ emoji: r[0], name: r[1], price: r[2], cat: r[3], stock: r[4] }, i));
    });
    const now = Date.now();
    const line = (p, qty) => ({ p: p.id, name: p.name, price: p.price, qty: qty });
    for (let i = 0; i < 26; i++) {
      const items = [line(d.products[i % 9], 1 + (i % 3)), line(d.products[(5 * i + 3) % 12], 1)];
      const sum = items.reduce((t, it) => t + it.price * it.qty, 0);
      d.sales.push(
        sale({
          ts: now - (26 - i) * 9 * 60000,
          items: items,
          total: sum,
          given: sum,
          method: SAMPLE_METHODS[i % 5],
        })
      );
    }
    return d;
  }

  const unpack = (x) => x;

  return Object.freeze({
    text, esc, clean, num, uid, byId, key, today, r2, money, dShow, tShow,
    METHODS, COLORS, PAPERS,
    product, sale, blank, normalize, normalizeAll, cartTotal, cats, summary, sample, unpack,
    CREDIT,
    cleanCode, byCode, draft, toDraft,
  });
})();

if (typeof module === "object" && module !== null) module.exports = Core;
