// The lint of the page scripts: a small rule set that catches the mistakes a page without a build
// step makes easily: an undeclared name, an unused one, one declared twice or read before it is
// set, a loose comparison. The register's scripts are linted joined, as the page runs them, and
// tests/web/lint-format.mjs names each line by its own file.
"use strict";
const browser = {
  window: "readonly", document: "readonly", fetch: "readonly", setTimeout: "readonly",
  clearTimeout: "readonly", setInterval: "readonly", Blob: "readonly", Element: "readonly",
  performance: "readonly", location: "readonly", Event: "readonly", Intl: "readonly",
  BroadcastChannel: "readonly", TextEncoder: "readonly", TextDecoder: "readonly", console: "readonly",
  requestAnimationFrame: "readonly", navigator: "readonly", sessionStorage: "readonly",
  AbortController: "readonly",
};
// What the Chromium-family browsers of recent years all parse; Node runs Core too.
const ecmaVersion = 2022;
const rules = {
  "no-undef": "error",
  "no-unused-vars": ["error", { vars: "all", args: "none", caughtErrors: "none" }],
  eqeqeq: "error",
  // A name declared twice, in one file or in two of the joined page, is one variable.
  "no-redeclare": "error",
  // A variable read before the statement that sets it is still undefined (or, for let and const,
  // throws); a function that runs later may name one from further down.
  "no-use-before-define": ["error", { functions: false, classes: true, variables: false }],
};

module.exports = [
  {
    files: ["web/core.js"],
    languageOptions: { ecmaVersion, sourceType: "script", globals: { ...browser, module: "writable" } },
    rules: { ...rules, "no-unused-vars": ["error", { vars: "local", args: "none", caughtErrors: "none" }] },
  },
  {
    // Joined after core.js in the pages, each after the one before it; under Node each loads the
    // one before it itself.
    files: ["web/core_*.js"],
    // It declares Core again on purpose: Core, grown by its members.
    languageOptions: { ecmaVersion, sourceType: "script", globals: { ...browser, Core: "writable", module: "writable", require: "readonly" } },
    rules: {
      ...rules,
      "no-redeclare": ["error", { builtinGlobals: false }],
      "no-unused-vars": ["error", { vars: "local", args: "none", caughtErrors: "none" }],
    },
  },
  {
    files: ["web/base.js"],
    languageOptions: { ecmaVersion, sourceType: "script", globals: { ...browser, Core: "readonly" } },
    rules: { ...rules, "no-unused-vars": ["error", { vars: "local", args: "none", caughtErrors: "none" }] },
  },
  {
    // The joined page script; its top-level names are the page's own, so an unused one is dead.
    files: ["**/gen/page.js"],
    languageOptions: { ecmaVersion, sourceType: "script", globals: { ...browser, Core: "readonly", Base: "readonly", TOKEN: "readonly" } },
    rules,
  },
];
