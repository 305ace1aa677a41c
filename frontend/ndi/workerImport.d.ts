// Vite turns "?worker&inline" imports into a Worker constructor.
declare module '*?worker&inline' {
  const WorkerConstructor: new () => Worker;
  export default WorkerConstructor;
}
