// The README's pictures of the page, taken by the page itself in headless
// Chromium: the made-up desktop after some frames of a melt, on a desktop
// (1920 x 1080) and a phone (390 x 844, touch), in the dark and the light
// scheme: web-page-{desktop,phone}-{dark,light}.png.
//
//   node web/tests/screenshot.mjs FOLDER   (docs/images/make.sh runs it)

import {join} from 'node:path';

import {openPage, openSession, waitForTitle} from './harness.js';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node web/tests/screenshot.mjs FOLDER');
  process.exit(2);
}

const devices = [
  {name: 'desktop', viewport: {width: 1920, height: 1080, deviceScaleFactor: 1}, cycles: 40000},
  {name: 'phone', viewport: {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
    cycles: 40000},
];

for (const {name, viewport, cycles} of devices) {
  const session = await openSession([`--window-size=${viewport.width},${viewport.height}`]);
  try {
    for (const scheme of ['dark', 'light']) {
      const page = await openPage(session, '');
      await page.setViewport(viewport);
      // The made-up desktop is the screen's size: the device's, not the headless default.
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setDeviceMetricsOverride', {width: viewport.width, height: viewport.height,
        deviceScaleFactor: viewport.deviceScaleFactor, mobile: Boolean(viewport.isMobile),
        screenWidth: viewport.width, screenHeight: viewport.height});
      await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
      await page.goto(`${session.origin}/?effect=0&cycles=${cycles}&full=0&threshold=20&frames=120`);
      await waitForTitle(page, 'done');
      const output = join(folder, `web-page-${name}-${scheme}.png`);
      await page.screenshot({path: output, fullPage: true});
      console.log(output);
      await page.close();
    }
  } finally {
    await session.close();
  }
}
