#pragma once
// Records the warnings that Qt's logging gives while it lives, as "category: text", and lets
// them through to the previous handler.

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

class LogCapture {
public:
    LogCapture() {
        instance() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList warnings() const { return m_warnings; }
    // Whether a warning of the category contains the text.
    bool has(const QString &category, const QString &text) const {
        for (const QString &w : m_warnings)
            if (w.startsWith(category + u':') && w.contains(text))
                return true;
        return false;
    }

private:
    static LogCapture *&instance() { return s_current; }
    static inline LogCapture *s_current = nullptr;
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        LogCapture *self = instance();
        if (self && type == QtWarningMsg)
            self->m_warnings << QString::fromUtf8(context.category ? context.category : "default") +
                                    QStringLiteral(": ") + text;
        if (self && self->m_previous)
            self->m_previous(type, context, text);
    }

    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};
