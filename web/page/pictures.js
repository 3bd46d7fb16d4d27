// Pictures to melt, as RGBA bytes of their samples as stored: no colour
// conversion and no premultiplied alpha, so that the melt starts from the
// very bytes vitrascope-render reads from the same file.

export class PictureError extends Error {}

// Decodes `blob` without converting its colours.
export async function decodePicture(blob) {
  try {
    return await createImageBitmap(blob, {
      colorSpaceConversion: 'none',
      premultiplyAlpha: 'none',
    });
  } catch (error) {
    throw new PictureError('This picture cannot be read: it is not a picture this browser decodes.');
  }
}

// A picture: width x height RGBA bytes, top row first.
export class Picture {
  constructor(width, height, pixels) {
    this.width = width;
    this.height = height;
    this.pixels = pixels;
  }
}

// The picture `source` shows (an ImageBitmap, or a video showing a frame),
// width x height; `refusal(width, height)` says why a size cannot be melted.
export function readPicture(source, width, height, refusal) {
  const reason = refusal(width, height);
  if (reason !== null) {
    throw new PictureError(`This picture (${width} × ${height}) cannot be melted: ${reason}.`);
  }
  let data = null;
  try {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(source, 0, 0);
    data = context.getImageData(0, 0, width, height).data;
  } catch {
    data = null;
  }
  if (data === null || data.length !== width * height * 4) {
    throw new PictureError(`This picture (${width} × ${height}) is too large for this browser.`);
  }
  return new Picture(width, height, data);
}

// The picture in `blob` (a file chosen, dropped or fetched).
export async function blobPicture(blob, refusal) {
  const bitmap = await decodePicture(blob);
  try {
    return readPicture(bitmap, bitmap.width, bitmap.height, refusal);
  } finally {
    bitmap.close();
  }
}

// The picture at `url`.
export async function fetchPicture(url, refusal) {
  let response;
  try {
    response = await fetch(url);
  } catch {
    throw new PictureError(`The picture ${url} cannot be fetched.`);
  }
  if (!response.ok) {
    throw new PictureError(`The picture ${url} cannot be fetched (HTTP ${response.status}).`);
  }
  return blobPicture(await response.blob(), refusal);
}

// One frame of the user's screen, through the browser's screen-capture prompt.
export async function captureScreen(refusal) {
  if (!navigator.mediaDevices || !navigator.mediaDevices.getDisplayMedia) {
    throw new PictureError('This browser offers no screen capture here (it needs a secure page: https or localhost).');
  }
  let stream;
  try {
    stream = await navigator.mediaDevices.getDisplayMedia({video: true, audio: false});
  } catch (error) {
    throw new PictureError(`The screen capture was refused (${error.name}).`);
  }
  try {
    const video = document.createElement('video');
    video.muted = true;
    video.srcObject = stream;
    await video.play();
    if (video.requestVideoFrameCallback) {
      await new Promise((resolve) => video.requestVideoFrameCallback(resolve));
    }
    if (video.videoWidth === 0 || video.videoHeight === 0) {
      throw new PictureError('The screen capture gave no picture.');
    }
    return readPicture(video, video.videoWidth, video.videoHeight, refusal);
  } finally {
    for (const track of stream.getTracks()) track.stop();
  }
}
