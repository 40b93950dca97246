// Helpers for the storage tests: an instance that is always stopped, the local day in a time
// zone, and a look at folders.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { canConnect, startPlim, waitFor } from './harness.mjs';

export const BAD_BODY = 'המידע שנשלח לא תקין';
export const SAVE_FAILED = 'השמירה לא הצליחה';
export const NOT_FOUND = 'לא נמצא';

// Runs fn with a started instance and stops it afterwards, also when fn throws. A program that the
// instance started (a stub opener) may still hold its listening socket for a moment; the next
// instance waits until the port is free.
export async function withPlim(options, fn) {
  const plim = await startPlim(options);
  try {
    return await fn(plim);
  } finally {
    await plim.stop();
    await waitFor(async () => !(await canConnect()), { timeout: 10000 });
  }
}

// Today as YYYY-MM-DD on the calendar of the time zone (the process's own when none is given).
export function localDay(timeZone = process.env.TZ) {
  return new Intl.DateTimeFormat('en-CA', { timeZone, year: 'numeric', month: '2-digit', day: '2-digit' }).format(new Date());
}

// The entry names of a folder, sorted; [] when it does not exist.
export function entries(dir) {
  return fs.existsSync(dir) ? fs.readdirSync(dir).sort() : [];
}

export function read(file) {
  return fs.readFileSync(file);
}

export function backupsOf(plim) {
  return path.join(plim.configDir, 'backups');
}

// A save of the data document with the body as it stands.
export function saveData(plim, body) {
  return plim.api('/api/data', body);
}

// The daily copy of today, on the calendar of the time zone.
export function todayCopy(plim, timeZone) {
  return path.join(backupsOf(plim), `data-${localDay(timeZone)}.json`);
}

// Posts a body that breaks off: the header announces `announced` bytes, only `sent` follow, then
// the client stops sending. Resolves with the raw reply text (empty when none came).
export function postBrokenOff(plim, route, sent, announced) {
  return new Promise((resolve) => {
    let reply = '';
    const socket = net.connect(plim.port, '127.0.0.1', () => {
      socket.write(`POST ${route} HTTP/1.1\r\nHost: 127.0.0.1:${plim.port}\r\nX-Token: ${plim.token}\r\n` +
        `Content-Type: application/json\r\nContent-Length: ${announced}\r\n\r\n${sent}`);
      socket.end();
    });
    socket.on('data', (chunk) => { reply += chunk; });
    socket.on('close', () => resolve(reply));
    socket.on('error', () => {});
  });
}
