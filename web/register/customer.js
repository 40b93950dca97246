// The screen that faces the customer: a second window, opened by the program, that the working
// window keeps up to date over a channel of the browser's own. It shows the cart, and after a sale
// what was paid and the change; it needs nothing from the program once open.

var CUSTOMER = typeof BroadcastChannel === "function"
  ? new BroadcastChannel("plim-customer-" + document.documentElement.getAttribute("data-app")) : null;

// What the customer screen shows now: the open cart, or the last sale while it is confirmed.
function customerView() {
  var t = Core.cartTotal(CART, DISC);
  var s = SOLD && SOLD.id ? Core.byId(D.sales, SOLD.id) : null;
  return {
    kind: "show",
    name: D.settings.name,
    lines: CART.map(function (l) { return { name: l.name, qty: l.qty, sum: Core.r2(l.price * l.qty) }; }),
    disc: DISC,
    total: t.total,
    paid: s && !s.void ? {
      total: s.total, cash: s.method === "cash", given: s.given, change: Core.r2(Math.max(0, s.given - s.total)),
    } : null,
  };
}

// Only the window that works the register speaks to the customer.
function showCustomer() {
  if (CUSTOMER && WORKING) CUSTOMER.postMessage(customerView());
}

function wireCustomer() {
  $("custBtn").addEventListener("click", function () {
    Base.api("/api/customer", {}).catch(function (e) { Base.toast(e.message, null, true); });
  });
  if (!CUSTOMER) return;
  // The idle screen shows the stall's name as it is typed.
  $("sName").addEventListener("input", showCustomer);
  CUSTOMER.onmessage = function (e) {
    if (e.data && e.data.kind === "hello") showCustomer();
  };
  window.addEventListener("pagehide", function () {
    if (WORKING) CUSTOMER.postMessage({ kind: "bye" });
  });
}
