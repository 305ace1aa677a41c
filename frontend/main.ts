import { hasHost, invokeHost } from './host/bridge';

const status = document.getElementById('hostStatus');
if (status && hasHost()) {
  invokeHost('ndi_status').then(
    (reply) => { status.textContent = `NDI runtime: ${String(reply)}`; },
    (error: unknown) => { status.textContent = `Host error: ${String(error)}`; },
  );
}
