// The web process extension that gives the page a faster way to hand NDI
// frames to the host than a custom-scheme request. The web process copies a
// request body into freshly made shared memory for every request, and the
// page faults on each of its pages: 40 ms and more for one 1080p frame. Here
// the pixels go into slots of one region made once (and again only when a
// larger frame comes), whose descriptor the UI process maps once; each frame
// is then a small message naming its slot. The page sees
// `barsmith.sendFrame(headers, pixels, done)`; `done(ok, text)` is called
// with the host's answer. A slot is free again only once the host answered,
// and with every slot busy `sendFrame` returns false: the caller takes the
// ordinary bridge, so nothing queues here.

#include "barsmith/host_protocol.hpp"
#include "frame_messages.hpp"

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using namespace barsmith::webext;

constexpr std::uint32_t slot_count = barsmith::protocol::frame_slots;
constexpr std::size_t slot_rounding = 1 << 20;

struct Region {
    int fd { -1 };
    std::byte* data { nullptr };
    std::size_t slot_size { 0 };
    std::uint32_t generation { 0 };
    std::array<bool, slot_count> busy {};

    Region() = default;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    ~Region()
    {
        if (data)
            munmap(data, slot_size * slot_count);
        if (fd >= 0)
            close(fd);
    }
};

// One per page: the page's current region. Regions outlive it while frames
// in them wait for their answer.
struct Channel {
    WebKitWebPage* page { nullptr };
    // Set when the host refused a region: frames go as requests from then on.
    bool refused { false };
    std::shared_ptr<Region> region;
    std::uint32_t next_generation { 1 };
};

struct Pending {
    std::shared_ptr<Region> region;
    std::uint32_t slot;
    JSCValue* done;
};

void on_region_reply(GObject* page, GAsyncResult* result, gpointer data)
{
    g_autoptr(WebKitUserMessage) reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr);
    GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
    gboolean taken = FALSE;
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
        g_variant_get(parameters, "(b)", &taken);
    // The page's channel lives as long as the page, which the reply needs.
    if (!taken)
        static_cast<Channel*>(data)->refused = true;
}

std::shared_ptr<Region> make_region(Channel& channel, std::size_t frame_size)
{
    auto region = std::make_shared<Region>();
    region->slot_size = (frame_size + slot_rounding - 1) / slot_rounding * slot_rounding;
    region->fd = memfd_create("barsmith-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (region->fd < 0 || ftruncate(region->fd, static_cast<off_t>(region->slot_size * slot_count)) != 0)
        return nullptr;
    // The UI process reads under its own mapping: the size must never shrink.
    if (fcntl(region->fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return nullptr;
    void* data = mmap(nullptr, region->slot_size * slot_count, PROT_READ | PROT_WRITE, MAP_SHARED, region->fd, 0);
    if (data == MAP_FAILED)
        return nullptr;
    region->data = static_cast<std::byte*>(data);
    region->generation = channel.next_generation++;

    GUnixFDList* fds = g_unix_fd_list_new();
    if (g_unix_fd_list_append(fds, region->fd, nullptr) < 0) {
        g_object_unref(fds);
        return nullptr;
    }
    auto* message = webkit_user_message_new_with_fd_list(region_message,
        g_variant_new("(utu)", region->generation, static_cast<guint64>(region->slot_size), slot_count), fds);
    g_object_unref(fds);
    // Messages of one page arrive in order: this one before any frame in it.
    webkit_web_page_send_message_to_view(channel.page, message, nullptr, on_region_reply, &channel);
    return region;
}

void answer(Pending* pending, bool ok, char const* text)
{
    pending->region->busy[pending->slot] = false;
    g_autoptr(JSCValue) result = jsc_value_function_call(pending->done, G_TYPE_BOOLEAN, ok, G_TYPE_STRING, text, G_TYPE_NONE);
    g_object_unref(pending->done);
    delete pending;
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data)
{
    auto* pending = static_cast<Pending*>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(WebKitUserMessage) reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
    GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bs)")))
        return answer(pending, false, error ? error->message : "no answer from the host");
    gboolean ok = FALSE;
    char const* text = nullptr;
    g_variant_get(parameters, "(b&s)", &ok, &text);
    answer(pending, ok, text);
}

gboolean send_frame(char const* command, char const* headers, JSCValue* pixels, JSCValue* done, gpointer data)
{
    auto* channel = static_cast<Channel*>(data);
    if (!channel->page || channel->refused || !command || !headers || !jsc_value_is_function(done))
        return FALSE;
    void const* bytes = nullptr;
    gsize size = 0;
    if (jsc_value_is_typed_array(pixels)) {
        bytes = jsc_value_typed_array_get_data(pixels, nullptr);
        size = jsc_value_typed_array_get_size(pixels);
    } else if (jsc_value_is_array_buffer(pixels)) {
        bytes = jsc_value_array_buffer_get_data(pixels, &size);
    }
    if (!bytes && size > 0)
        return FALSE;

    if (!channel->region || channel->region->slot_size < size) {
        auto region = make_region(*channel, size);
        if (!region)
            return FALSE;
        channel->region = std::move(region);
    }
    auto& region = *channel->region;
    std::uint32_t slot = 0;
    while (slot < slot_count && region.busy[slot])
        ++slot;
    if (slot == slot_count)
        return FALSE;
    if (size > 0)
        std::memcpy(region.data + slot * region.slot_size, bytes, size);
    region.busy[slot] = true;

    auto* pending = new Pending { channel->region, slot, JSC_VALUE(g_object_ref(done)) };
    auto* message = webkit_user_message_new(frame_message,
        g_variant_new("(suuts)", command, region.generation, slot, static_cast<guint64>(size), headers));
    webkit_web_page_send_message_to_view(channel->page, message, nullptr, on_reply, pending);
    return TRUE;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    if (!webkit_frame_is_main_frame(frame))
        return;
    auto* channel = static_cast<Channel*>(g_object_get_data(G_OBJECT(page), "barsmith-frames"));
    if (!channel) {
        channel = new Channel { page, false, nullptr, 1 };
        g_object_set_data_full(G_OBJECT(page), "barsmith-frames", channel, [](gpointer data) {
            auto* channel = static_cast<Channel*>(data);
            channel->page = nullptr;
            delete channel;
        });
    }
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
    g_autoptr(JSCValue) object = jsc_value_new_object(context, nullptr, nullptr);
    g_autoptr(JSCValue) function = jsc_value_new_function(context, "sendFrame", G_CALLBACK(send_frame), channel, nullptr,
        G_TYPE_BOOLEAN, 4, G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
    jsc_value_object_define_property_data(object, "sendFrame", static_cast<JSCValuePropertyFlags>(0), function);
    g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
    jsc_value_object_define_property_data(global, "barsmith", static_cast<JSCValuePropertyFlags>(0), object);
}

}

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*)
{
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared), nullptr);
}
