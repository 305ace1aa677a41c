// What the NDI desktop tests and the NDI benchmark load into the real host's
// page: the streaming client with the renderers it draws with, so they can
// drive it through executeScript before any editor puts it in the document.
import { browserPlatform, createNdiClient } from '../../frontend/ndi';
import { deriveSurfaceCard, drawOutputMap, normalizeState } from '../../frontend/project';
import { renderCard } from '../../frontend/render';

Object.assign(window, {
  __ndiHarness: { createNdiClient, browserPlatform, normalizeState, deriveSurfaceCard, drawOutputMap, renderCard },
});
