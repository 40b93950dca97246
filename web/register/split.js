// A split payment from the cash dialog: part of the total in cash, with its change, and the rest
// by one other method or two. The received field and the quick amounts then stand for the cash
// part alone; the last method's amount is always what is left, so the parts sum to the total.

var OTHER_METHODS = ["card", "app", "check", "other"];

function methodOptions(keys, chosen) {
  return markup(keys.map(function (k) {
    return h("option", { value: k, selected: k === chosen ? "" : null }, methodOf(k).icon + " " + methodOf(k).label);
  }));
}

function fieldAmount(id) {
  var v = parseFloat($(id).value);
  return Number.isFinite(v) ? Core.r2(v) : 0;
}

// The parts as the fields stand: cash, the second method and, when shown, the third.
function splitParts() {
  var t = Core.cartTotal(CART, DISC).total;
  var cash = fieldAmount("pCash");
  var third = !$("pRow2").hidden;
  var second = third ? fieldAmount("pA1") : Core.r2(t - cash);
  var parts = [{ method: "cash", amount: cash }, { method: $("pM1").value, amount: second }];
  if (third) parts.push({ method: $("pM2").value, amount: Core.r2(t - cash - second) });
  return parts;
}

// Why the parts cannot be taken, or "" when they can.
function splitFault(parts) {
  if (!(parts[0].amount > 0)) return "כמה במזומן?";
  for (var i = 1; i < parts.length; i++) {
    if (!(parts[i].amount > 0)) return "החלקים גדולים מהסכום לתשלום.";
    if (parts.slice(0, i).some(function (p) { return p.method === parts[i].method; })) return "כל חלק באמצעי אחר.";
  }
  return "";
}

// What the received field stands for: the cash part of a split, else the whole total.
function cashDue() {
  return SPLIT ? Math.max(0, splitParts()[0].amount) : Core.cartTotal(CART, DISC).total;
}

function drawQuick() {
  var t = cashDue();
  $("cQuick").innerHTML = markup(Core.quickAmounts(t).map(function (v) {
    return h("button", { type: "button", class: "btn", "data-v": v }, v === t ? "בדיוק" : money(v));
  }));
}

function drawSplit() {
  var parts = splitParts();
  var last = parts[parts.length - 1];
  $(parts.length === 3 ? "pA2" : "pA1").value = last.amount > 0 ? String(last.amount) : "0";
  $("pA1").readOnly = parts.length === 2;
  var fault = splitFault(parts);
  $("pLeft").textContent = fault || parts.map(function (p) { return methodOf(p.method).label + " " + money(p.amount); }).join(" + ");
  $("pLeft").classList.toggle("short", fault !== "");
  drawQuick();
  drawChange();
}

// The dialog as it opens: one payment in cash.
function resetSplit() {
  setSplit(false);
  $("cParts").hidden = true;
  $("cSplit").hidden = false;
  $("csT").textContent = "💵 מזומן";
}

function openSplit() {
  setSplit(true);
  $("cParts").hidden = false;
  $("cSplit").hidden = true;
  $("csT").textContent = "💵 חלק במזומן, חלק באשראי";
  $("pCash").value = "";
  $("pM1").innerHTML = methodOptions(OTHER_METHODS, "card");
  $("pRow2").hidden = true;
  $("pMore").hidden = false;
  $("cGiven").value = "";
  drawSplit();
  $("pCash").focus();
}

function addThirdPart() {
  $("pRow2").hidden = false;
  $("pMore").hidden = true;
  $("pA1").value = "";
  var taken = $("pM1").value;
  $("pM2").innerHTML = methodOptions(OTHER_METHODS.filter(function (k) { return k !== taken; }), null);
  drawSplit();
  $("pA1").focus();
}

// The parts to pay with, or null after saying why they cannot be taken.
function takenParts() {
  var parts = splitParts();
  var fault = splitFault(parts);
  if (fault) {
    Base.toast(fault, null, true);
    return null;
  }
  return parts;
}

function wireSplit() {
  $("cSplit").addEventListener("click", openSplit);
  $("pMore").addEventListener("click", addThirdPart);
  ["pCash", "pA1", "pM1", "pM2"].forEach(function (id) {
    $(id).addEventListener("input", drawSplit);
  });
}
