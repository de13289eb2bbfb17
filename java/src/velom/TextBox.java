package velom;

import java.awt.Rectangle;
import java.util.Objects;

/**
 * A free text label of a submodel: its text and the rectangle it is drawn in. The network keeps
 * the rectangle as centre and size, with half sizes truncated toward zero, so a rectangle set
 * through {@link Network#addTextBox(int, TextBox)} is read back unchanged.
 */
public class TextBox {
    /** The label text. */
    public final String text;
    /** Corner and size of the label. */
    public final Rectangle position;

    /**
     * A label with this text drawn in this rectangle; the rectangle is kept, not copied.
     *
     * @param text the label text
     * @param position corner and size of the label
     */
    public TextBox(String text, Rectangle position) {
        this.text = text;
        this.position = position;
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof TextBox box && other.getClass() == getClass() && Objects.equals(text, box.text)
            && Objects.equals(position, box.position);
    }

    @Override
    public int hashCode() {
        return Objects.hash(text, position);
    }

    @Override
    public String toString() {
        return "TextBox(" + text + ", " + (position == null ? "null"
            : position.x + ", " + position.y + ", " + position.width + " x " + position.height) + ")";
    }
}
