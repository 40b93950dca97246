// A sale's receipt: printed through the print window or saved as PDF, from the last sale's
// confirmation and from the rows of today's sales; and the receipt's fields in the settings.

// The receipt's buttons under the last sale's confirmation, while it shows.
function drawReceiptButtons(id) {
  var box = $("soldR");
  box.hidden = !id;
  box.innerHTML = id ? markup(
    h("button", { type: "button", class: "btn", "data-rc": id }, "🧾 קבלה"),
    h("button", { type: "button", class: "btn", "data-rp": id }, "📄 PDF")) : "";
}

function receiptJob(id) {
  var s = Core.byId(D.sales, id);
  return s ? { data: Core.receiptRequest(D, s), parts: ["receipt"] } : null;
}

function printReceipt(id) {
  var job = receiptJob(id);
  if (!job) return;
  Base.api("/api/print", job).catch(function (e) { Base.toast(e.message, null, true); });
}

function receiptPdf(id) {
  var job = receiptJob(id);
  if (!job) return;
  var s = job.data.sale;
  job.name = s.no ? "קבלה " + s.no : "קבלה " + Core.dShow(s.day) + " " + Core.tShow(s.ts).replace(":", "-");
  savePdfOf(job);
}

// A restored backup may be older than receipts already handed out: their numbers stay given.
function keepReceiptNumbers(d) {
  var given = D.settings.lastNo || 0;
  if (given > (d.settings.lastNo || 0)) d.settings.lastNo = given;
}

function drawReceiptSettings() {
  var s = D.settings;
  $("sBiz").value = s.biz || "";
  $("sFoot").value = s.foot || "";
  $("sPaper").value = s.paper || "a4";
}

// An empty field or the A4 paper leaves its member out, as the document holds them.
function setReceiptField(name, value) {
  if (value === "" || (name === "paper" && value === "a4")) delete D.settings[name];
  else D.settings[name] = value;
  save();
}

function wireReceipt() {
  $("sBiz").addEventListener("input", function () { setReceiptField("biz", Core.clean($("sBiz").value, 30)); });
  $("sFoot").addEventListener("input", function () { setReceiptField("foot", Core.clean($("sFoot").value, 120)); });
  $("sPaper").addEventListener("change", function () { setReceiptField("paper", $("sPaper").value); });
  [$("soldR"), $("last")].forEach(function (box) {
    box.addEventListener("click", function (e) {
      var b = e.target.closest("[data-rc], [data-rp]");
      if (!b) return;
      if (b.hasAttribute("data-rc")) printReceipt(b.getAttribute("data-rc"));
      else receiptPdf(b.getAttribute("data-rp"));
    });
  });
}
