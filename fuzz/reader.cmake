brevora_fuzz(reader layout)
