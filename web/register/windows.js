// Two windows on one register. Each holds the whole document and saves it whole, so a sale rung
// up in one would be overwritten by the next save of the other. A window that saved tells the
// others, and hands them what it saved; they take it, keeping what they changed themselves and no
// other window has confirmed yet: the sales they made or voided, and their unsaved edits of
// products and settings.

var CHANNEL = typeof BroadcastChannel === "function" ? new BroadcastChannel("plim-" + document.documentElement.getAttribute("data-app")) : null;
var MINE = new Map(); // sale id → the sale, as this window last changed it
var configEdits = 0;  // edits of products and settings not yet answered by a save

// A sale this window made, voided or restored.
function ownSale(s) { MINE.set(s.id, s); }

function announceSaved(body) {
  if (CHANNEL) CHANNEL.postMessage({ saved: body });
}

// The document another window saved, with this window's own changes put back into it.
function merged(d) {
  var at = new Map();
  for (var i = 0; i < d.sales.length; i++) at.set(d.sales[i].id, i);
  var changed = false;
  var appended = false;
  MINE.forEach(function (s, id) {
    var k = at.get(id);
    if (k === undefined) {
      d.sales.push(s);
      if (d.settings.stock && !s.void) moveStock(s.items, -1, d);
      appended = changed = true;
    } else if (d.sales[k].void !== s.void) {
      if (d.settings.stock) moveStock(s.items, s.void ? 1 : -1, d);
      d.sales[k] = s;
      changed = true;
    } else {
      MINE.delete(id);
    }
  });
  // Sales are stored oldest first.
  if (appended) d.sales.sort(function (a, b) { return a.ts - b.ts; });
  if (configEdits) {
    d.products = D.products;
    d.settings = D.settings;
    changed = true;
  }
  return { d: d, changed: changed };
}

function adopt(blob) {
  blob.text().then(function (text) {
    var m = merged(Core.normalize(JSON.parse(text)));
    D = m.d;
    // A field being typed in keeps what it shows until its pane is next drawn.
    var a = document.activeElement;
    if (!(a && a.closest(".pane") && a.matches("input, select, textarea"))) draw();
    if (m.changed) save(true);
  }).catch(function () {});
}

if (CHANNEL) {
  CHANNEL.onmessage = function (e) {
    if (e.data && e.data.saved instanceof Blob) adopt(e.data.saved);
  };
}
