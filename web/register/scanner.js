// Selling from the keyboard: on the sales screen, with no dialog open and no field focused, typed
// letters and digits collect into a code and Enter sells it. A barcode scanner is a keyboard that
// types fast and ends with Enter, so it takes the same road. F2, F3 and F4 press the cash, card
// and app buttons; Esc drops a partly typed code.

var FKEYS = { F2: "cash", F3: "card", F4: "app" };
var CODE_CHAR = /^[\p{L}\p{Nd}.]$/u;

function drawCode() {
  $("codeBox").hidden = CODE === "";
  $("codeV").textContent = CODE;
}

// A tab's radio button or a check box keeps the focus after a click, yet takes no typing.
var NOT_TYPED = /^(radio|checkbox|button|submit|reset|color|range|file|image)$/;

function isField(el) {
  if (!el) return false;
  if (el.tagName === "INPUT") return !NOT_TYPED.test(el.type);
  return el.isContentEditable || el.tagName === "TEXTAREA" || el.tagName === "SELECT";
}

// Keys belong to the sales screen only while nothing else could want them.
function keysAreOurs() {
  if (currentTab() !== "pos" || !$("busy").hidden) return false;
  if (document.querySelector(".overlay:not([hidden])")) return false;
  return !isField(document.activeElement);
}

// The product with the code, else a number as a free amount (Core.codeSale), else a message.
function sellCode(typed) {
  var sells = Core.codeSale(D.products, typed);
  if (sells && sells.product) addProduct(sells.product.id);
  else if (sells) addFree(sells.amount);
  else Base.toast("לא נמצא מוצר עם הקוד " + typed, null, true);
}

function onCodeKey(e) {
  if (e.ctrlKey || e.altKey || e.metaKey || !keysAreOurs()) return;
  var k = e.key;
  if (FKEYS[k]) {
    setCode("");
    drawCode();
    pay(FKEYS[k]);
  } else if (k === "Enter" && CODE !== "") {
    var typed = CODE;
    setCode("");
    drawCode();
    sellCode(typed);
  } else if ((k === "Escape" || k === "Backspace") && CODE !== "") {
    setCode(k === "Escape" ? "" : CODE.slice(0, -1));
    drawCode();
  } else if (CODE_CHAR.test(k) && CODE.length <= Core.MAX_CODE) {
    setCode(CODE + k);
    drawCode();
  } else {
    return;
  }
  // Enter would also press the button last clicked, and F3 open the browser's search.
  e.preventDefault();
}

function wireScanner() {
  document.addEventListener("keydown", onCodeKey);
}

// ---- Codes on the products pane ----

// Two products never share a code: the one typed second keeps its field red and no code, so a
// scan always names one product.
function editCode(el, p) {
  var code = Core.cleanCode(el.value);
  var owner = Core.byCode(D.products, code);
  var taken = owner !== null && owner !== p;
  el.classList.toggle("taken", taken);
  el.title = taken ? "הקוד הזה כבר שייך למוצר " + owner.name : "";
  p.code = taken ? "" : code;
}
