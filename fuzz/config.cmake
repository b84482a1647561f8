brevora_fuzz(config app)
