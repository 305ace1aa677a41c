// Vite turns "?worker&inline" imports into a Worker constructor.
declare module '*?worker&inline' {
  const workerConstructor: new () => Worker;
  export default workerConstructor;
}
