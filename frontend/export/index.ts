// The exports' public names.
export * from './mp4/index';
export * from './zip/index';
export * from './video/index';
export * from './jobs/index';
