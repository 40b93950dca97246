// The range on screen saved for a bookkeeper: a CSV file for a spreadsheet and a Word report.
// Core builds both files; this only sends them and tells the seller where they went.

// Runs fn once the page has painted what was just set: a year of sales takes a moment to build,
// and the busy cover must be on screen for it.
function afterPaint(fn) {
  requestAnimationFrame(function () { setTimeout(fn, 0); });
}

function saveReportFile(busyText, route, body) {
  Base.busy(busyText);
  afterPaint(function () {
    var call;
    try {
      call = Base.api(route, body());
    } catch (e) {
      call = Promise.reject(e);
    }
    call.then(
      function () {
        Base.busy("");
        savedInFolder("הקובץ");
      },
      function (e) {
        Base.busy("");
        Base.toast(e.message, null, true);
      }
    );
  });
}

function wireExport() {
  $("rCsv").addEventListener("click", function () {
    var from = RF, to = RT;
    withReportData(from, to, function (r) {
      saveReportFile("מכינים קובץ Excel...", "/api/csv", function () {
        return { name: Core.reportName(from, to), text: Core.reportCsv(r.doc, from, to) };
      });
    });
  });
  $("rDoc").addEventListener("click", function () {
    var from = RF, to = RT;
    withReportData(from, to, function (r) {
      saveReportFile("מכינים מסמך Word...", "/api/docx", function () {
        return { name: Core.reportName(from, to), doc: Core.reportDoc(r.doc, from, to) };
      });
    });
  });
}
